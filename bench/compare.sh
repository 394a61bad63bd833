#!/usr/bin/env bash
# Whole-process comparisons, run by hand: bench/compare.sh [BUILD] [MEGABYTES]
# Conversion throughput of `oralis convert` in both directions against iconv and the plain
# table loop, as ratios of the same run, with peak resident memory; start-up of ortxt on the
# headless backend to its first sample; the internal synthesizer and the Portuguese engine
# against espeak-ng.
# Work files go to /tmp/oralis-bench (never into the tree).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-200}
work=/tmp/oralis-bench
mkdir -p "$work"
oralis=$build/oralis loop=$build/bench/bench_table_loop

# A Portuguese text in CP1252 of the size asked, from the Brazilian word list.
text=$work/pt-$megabytes.txt
if [ ! -s "$text" ] || [ "$(stat -c %s "$text")" -lt $((megabytes * 1000000)) ]; then
  iconv -f UTF-8 -t CP1252 /usr/share/dict/brazilian | tr '\n' ' ' | fold -s -w 72 > "$work/words.txt"
  : > "$text"
  while [ "$(stat -c %s "$text")" -lt $((megabytes * 1000000)) ]; do cat "$work/words.txt" >> "$text"; done
fi
size=$(stat -c %s "$text")
cat "$text" > /dev/null  # warm cache

# run NAME COMMAND...: seconds and peak resident kilobytes of one run, into $seconds and $rss.
# Seconds from the clock in nanoseconds (time's own figure has only 10 ms steps).
run() {
  local name=$1 start; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" || echo "$name failed"
  seconds=$(echo "($(date +%s%N) - $start) / 1000000000" | bc -l)
  read -r _ rss < <(tail -n 1 "$work/time")
  printf '%-28s %7.2f s %8.0f MB/s %8d KB peak resident\n' "$name" "$seconds" \
    "$(echo "$size / 1000000 / ($seconds + 0.001)" | bc -l)" "$rss"
}

ratio() { echo "scale=2; $1 / ($2 + 0.001)" | bc -l; }

echo "== conversion of $size bytes (output to /dev/null, warm cache)"
"$oralis" convert --to ibm "$text" "$work/ibm.txt"; cat "$work/ibm.txt" > /dev/null
for to in ibm ansi; do
  if [ $to = ibm ]; then src=$text from=CP1252 too=CP850; else src=$work/ibm.txt from=CP850 too=CP1252; fi
  run "oralis convert --to $to" "$oralis" convert --to $to "$src" /dev/null; ours=$seconds oursRss=$rss
  run "iconv -f $from -t $too" sh -c "iconv -f $from -t $too '$src' > /dev/null"; iconv=$seconds
  run "table loop --to $to" sh -c "'$loop' --to $to < '$src' > /dev/null"; plain=$seconds
  echo "  --to $to: $(ratio "$iconv" "$ours")x iconv's throughput (goal >= 4), $(ratio "$ours" "$plain")x the table loop's time (goal <= 1.2), $oursRss KB resident (goal < 8192)"
done
echo "== resident memory against file size (must not grow)"
head -c 10000000 "$text" > "$work/small.txt"
run "oralis convert 10 MB" "$oralis" convert --to ibm "$work/small.txt" /dev/null

if [ -x "$build/ortxt" ]; then
  echo "== ortxt start-up to the first sample of the first prompt (headless, virtual clock)"
  # The first wave-block line of the trace: the real time to it is measured from outside as
  # the time to the prompt plus Esc, the script's only key.
  printf 'key Esc\nkey Esc\nkey Esc\n' > "$work/keys"
  ( cd "$work" && ORALIS_BACKEND=headless ORALIS_AUDIO=null ORALIS_KEYS="$work/keys" \
      ORALIS_TRACE="$work/trace" ORALIS_WINDIR="$build/voices/data" \
      /usr/bin/time -f "%e %M" -o "$work/time" "$build/ortxt" > /dev/null 2>&1 || true )
  read -r seconds rss < "$work/time"
  echo "  whole run to the first Esc: $seconds s, $rss KB peak resident"
  grep -m1 -E 'wave-block|play-file' "$work/trace" || echo "  no sample played: the recordings are missing"
else
  echo "== ortxt is not built in $build: start-up not measured"
fi

if [ -x "$build/ortxt" ]; then
  echo "== ortxt through a whole conversion (headless): peak resident memory against file size"
  # GIGABYTES (default 1) of the text for the large run; 10 MB for the small one.
  big=$work/big.txt
  while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt $((${GIGABYTES:-1} * 1000000000)) ]; do
    cat "$text" >> "$big"; done
  for src in "$work/small.txt" "$big"; do
    printf 'type %s\nkey Enter\ntype %s\nkey Enter\ntype I\n' "$src" "$work/out.txt" > "$work/keys"
    ( cd "$work" && ORALIS_BACKEND=headless ORALIS_AUDIO=null ORALIS_KEYS="$work/keys" \
        ORALIS_WINDIR="$build/voices/data" \
        /usr/bin/time -f "%e %M" -o "$work/time" "$build/ortxt" > /dev/null 2>&1 || true )
    read -r seconds rss < "$work/time"
    echo "  $(stat -c %s "$src") bytes: $seconds s, $rss KB peak resident, target $(stat -c %s "$work/out.txt" 2>/dev/null || echo missing) bytes"
    rm -f "$work/out.txt"
  done
  rm -f "$big"
  echo "== ortxt through an editing session at the source prompt: peak resident memory against its length"
  for keys in 100 20000; do
    awk -v n=$keys 'BEGIN { for (i = 0; i < n / 5; i++) print "type ab\nkey Left\nkey Backspace\nkey Del"; print "key Esc" }' > "$work/keys"
    ( cd "$work" && ORALIS_BACKEND=headless ORALIS_AUDIO=null ORALIS_KEYS="$work/keys" \
        ORALIS_WINDIR="$build/voices/data" \
        /usr/bin/time -f "%e %M" -o "$work/time" "$build/ortxt" > /dev/null 2>&1 || true )
    read -r seconds rss < "$work/time"
    echo "  $keys keys: $seconds s, $rss KB peak resident"
  done
fi

echo "== internal synthesizer against espeak-ng on 2,000 words"
iconv -f UTF-8 -t UTF-8 /usr/share/dict/brazilian | shuf -n 2000 --random-source=/usr/share/dict/brazilian | tr '\n' ' ' > "$work/words2000.txt"
run "espeak-ng -v pt-br" espeak-ng -v pt-br -w "$work/espeak.wav" -f "$work/words2000.txt"; espeak=$seconds
espeakSamples=$(( ($(stat -c %s "$work/espeak.wav") - 44) / 2 ))
run "oralis say --engine internal" env ORALIS_WINDIR="$build/voices/internal-sample" ORALIS_BACKEND=headless \
  "$oralis" say --engine internal -o "$work/internal.wav" "$(cat "$work/words2000.txt")" || true
internal=$seconds
if [ -s "$work/internal.wav" ]; then
  internalSamples=$(( ($(stat -c %s "$work/internal.wav") - 44) ))  # 8-bit at 11,025 per second
  echo "  espeak-ng: $(echo "$espeakSamples / ($espeak + 0.001)" | bc) samples/s; internal: $(echo "$internalSamples / ($internal + 0.001)" | bc) samples/s (wall time of the whole process)"
else
  echo "  the internal synthesizer wrote no sound (its data is missing from $build/voices/data?)"
fi

echo "== Portuguese engine (oralis say --engine tessel) against espeak-ng on the same 2,000 words"
run "oralis say --engine tessel" env ORALIS_WINDIR="$build/voices/tessel-sample" ORALIS_BACKEND=headless \
  "$oralis" say --engine tessel -o "$work/tessel.wav" "$(cat "$work/words2000.txt")" || true
tessel=$seconds
if [ -s "$work/tessel.wav" ]; then
  tesselSpeech=$(echo "($(stat -c %s "$work/tessel.wav") - 44) / 2 / 16000" | bc -l)  # 16-bit at 16,000
  espeakSpeech=$(echo "$espeakSamples / 22050" | bc -l)
  echo "  real-time factor: tessel $(echo "$tesselSpeech / ($tessel + 0.001)" | bc) x, espeak-ng $(echo "$espeakSpeech / ($espeak + 0.001)" | bc) x (wall time of the whole process)"
else
  echo "  the engine wrote no sound (its data or the library is missing from $build?)"
fi
