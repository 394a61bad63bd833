// Fuzzes the internal synthesizer's translation of arbitrary bytes into a phonetic string, over
// the default rule and exception files when the tree has them, else over a small rule set that
// uses contexts, stress marks and exceptions with the "s" and "m" endings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "diphone/orregras.h"
#include "fuzz/fuzz_files.h"

namespace {

constexpr const char* kRules =
    "(CH)=x|\n(C)+=s|\n(C)=k|\n(QU)E=k|\n(QU)=kw|\n(LH)=L|\n(NH)=N|\n(RR)=R|\n#(R)#=r|\n(R)=R|\n"
    "#(S)#=z|\n(SS)=s|\n(S)=s|\n(X)=x|\n(G)+=j|\n(G)=g|\n(J)=j|\n(A)=a|\n(E)=e|\n"
    "(I)=i|\n(O)=o|\n(U)=u|\n(B)=b|\n(D)=d|\n(F)=f|\n(L)=l|\n(M)=m|\n(N)=n|\n(P)=p|\n(T)=t|\n"
    "(V)=v|\n(Z)=z|\n(H)=|\n(K)=k|\n";
constexpr const char* kExceptions = "casa=kaza\nporem=porEin\nxerox=SerOks\nmas=mais\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path tree = std::filesystem::path(ORALIS_SOURCE_DIR) / "voices/internal";
  const std::string& folder = fuzz::TempFolder("fuzz_phonetic");
  const bool own = std::filesystem::exists(tree / "regras.rgr");
  const std::string rules = own ? (tree / "regras.rgr").string()
                                : fuzz::WriteFile(folder, "regras.rgr", kRules);
  const std::string exceptions = own && std::filesystem::exists(tree / "portug.exc")
                                     ? (tree / "portug.exc").string()
                                     : fuzz::WriteFile(folder, "portug.exc", kExceptions);
  if (!LoadLetterRules(rules) || !LoadWordExceptions(exceptions)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string phonetic = TranslateToPhonetic(text);
  // The same bound as over fuzzed rules: 3 prepared characters a text character, each at most
  // a word of 256 after its exception, each of its letters a group of at most 11 and a "/".
  if (phonetic.size() > size * 3 * (kLetterWordCapacity * 12 + 2)) std::abort();
  if (TranslateToPhonetic(text) != phonetic) std::abort();  // no state carried between calls
  return 0;
}
