// ortxt, the accent converter: a spoken dialogue asks for an existing text file, the name of the
// copy to write and the direction, then copies the file in 4096-byte blocks between the Windows
// code page ("ANSI") and the OEM code page of the console ("IBM").
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "console/OrCrt.h"
#include "files/orarq.h"
#include "files/ortxtconv.h"
#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "speech/oredit.h"
#include "speech/orfala.h"
#include "speech/ormensag.h"

namespace {

constexpr int ListRows = 21;         // rows of the file list below the source prompt
constexpr int ReadFailureExit = 1;   // exit code when the source can't be read
constexpr std::uint8_t Escape = 27;

std::string sourceName;
platform::FileHandle source = -1;
platform::FileHandle target = -1;

// One line on the screen, then its recording.
void Say(const std::string& text, const std::string& key) {
  std::cout << text << '\n';
  SpeakMessage(key);
}

// Makes count rows below the cursor's row free for a list. The cursor comes back to its column
// and to its line, wherever the scrolling has moved that line.
void ReserveLines(int count) {
  const int column = CursorColumn();
  std::cout << std::string(static_cast<std::size_t>(count), '\n');
  MoveCursor(column, CursorRow() - count);
}

// Upper-cased choice: 'I', 'A' or Escape; any other key asks again.
std::uint8_t ReadDirectionChoice() {
  for (;;) {
    Say("Escolha  I para saida em formato IBM  A para ANSI  ESC para cancelar", "TXOPCAO");
    std::uint8_t key = 0, second = 0;
    ReadChoiceKey(key, second);
    std::cout << '\n';
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (key == Escape || key == 'I' || key == 'A') return key;
  }
}

// A source that can't be read stops the program at once, with nothing spoken; the target
// keeps what was written.
[[noreturn]] void StopOnReadFailure() {
  const int error = platform::LastFileError();
  platform::CloseFile(target);
  platform::ReportFatal("ortxt: erro de entrada/sa\xC3\xAD" "da ao ler " +
                        platform::AnsiToUtf8(sourceName) + ": " + std::strerror(error));
  platform::ExitProgram(ReadFailureExit);
}

// Steps up to the end; every return leads to the end of the program.
void Converse() {
  Say("Nome do arquivo original: ", "TXNOMORG");
  ReserveLines(ListRows);
  ChooseFile(ListRows, sourceName);
  std::cout << sourceName << '\n';
  if (sourceName.empty()) return;

  // Only a plain file has an end: a device such as /dev/zero would be copied until the disk
  // is full, and a pipe could keep the dialogue waiting for ever.
  if (platform::FileExists(sourceName))
    source = platform::OpenFile(sourceName, platform::OpenMode::Read);
  if (source < 0) {
    Say("Arquivo nao existe", "TXARQNAO");
    return;
  }

  Say("Nome do arquivo destino: ", "TXNOMDST");
  std::string targetName;
  ReadLine(targetName);
  if (targetName.empty()) return;

  // Creating the target empties it, so a target that is the source itself, however it is
  // spelt, would lose the source before a byte was read.
  if (platform::SameFile(sourceName, targetName)) {
    Say("Erro de escrita", "TXERRESC");
    return;
  }
  target = platform::OpenFile(targetName, platform::OpenMode::Create);
  if (target < 0) {
    Say("Erro de escrita", "TXERRESC");
    return;
  }

  const std::uint8_t choice = ReadDirectionChoice();
  if (choice == Escape) return;

  const Direction direction = choice == 'I' ? Direction::ToIbm : Direction::ToAnsi;
  switch (ConvertCopy(source, target, targetName, direction)) {
    case CopyResult::Done: Say("Arquivo gerado", "TXARQGER"); break;
    case CopyResult::WriteFailed: Say("Erro de escrita", "TXERRESC"); break;
    case CopyResult::ReadFailed: StopOnReadFailure();
  }
}

}  // namespace

int main() {
  StartSpeech(0, ReadSetting("ORTXT", "DIRORTXT"));
  Say("Conversor de acentos", "TXINIC");
  std::cout << '\n';
  PauseMs(500);

  Converse();

  // Errors while closing change nothing for the user; handles never opened are refused.
  platform::CloseFile(target);
  platform::CloseFile(source);
  Say("Fim do conversor", "TXFIM");
  EndSpeech();
  PauseMs(2000);
  CloseConsole();
}
