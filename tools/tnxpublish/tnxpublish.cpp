// tnxpublish: the maintainers' console tool that writes and checks the update server's files.
#include <cstdio>
#include <string>
#include <vector>

#include "uPublish.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdateSettings.h"
#include "uUpdateSign.h"

using namespace tnx;

namespace {

// Turns a command line into one call of the publishing operations and its result into an exit
// code: 0 for success, 1 for a failed operation, 2 for wrong usage. The arguments are first split
// into plain words and option values, then the command decides how many plain words it needs and
// which key to load. Signing needs the private key file, while checking needs only a public key
// text, which CheckKey picks. An exception that escapes an operation ends as an error line and
// exit code 1.
const char USAGE[] =
    "usage:\n"
    "  tnxpublish publish RELEASE-FOLDER SERVER-FOLDER --key PRIVATE.pem [--stamp XXXXXXXX]\n"
    "      writes one archive and its signature (.sig) for every update-table file in\n"
    "      RELEASE-FOLDER, then the catalogue _tnxwul_dat.zip and its signature, and verifies them\n"
    "  tnxpublish verify SERVER-FOLDER [--pubkey HEX | --key PRIVATE.pem]\n"
    "      checks the catalogue's signature, then extracts and checks every archive as the client does\n"
    "  tnxpublish inspect CATALOGUE [--against PROGRAM-FOLDER] [--pubkey HEX | --key PRIVATE.pem]\n"
    "      prints the catalogue; with --against only what the client there would offer\n"
    "  tnxpublish extract ARCHIVE DEST-FOLDER [--pubkey HEX | --key PRIVATE.pem]\n"
    "      extracts an archive and checks its digest and, when ARCHIVE.sig is beside it, its signature\n"
    "  tnxpublish key PRIVATE.pem\n"
    "      prints the public key text the programs trust (the UpdateKey setting)\n"
    "Without --pubkey or --key the key the programs trust on this machine is used.\n";

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

struct TArgs {
  std::vector<std::string> plain;
  std::string key, pubkey, stamp, against;
  // Cleared by an unknown option or by an option without its value. Run tests it before it looks
  // at the command.
  bool ok = true;
};

// Starts at 2 because argv[0] is the program and argv[1] the command. An option takes the next
// argument as its value whatever that looks like, and a repeated option keeps its last value. With
// "publish rel srv --key k.pem", plain becomes {rel, srv} and key becomes k.pem.
TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    std::string* target = s == "--key" ? &a.key : s == "--pubkey" ? &a.pubkey : s == "--stamp" ? &a.stamp
                        : s == "--against" ? &a.against : nullptr;
    if (target) {
      if (i + 1 >= argc) a.ok = false;
      else *target = argv[++i];
    } else if (StartsWith(s, "--")) {
      a.ok = false;
    } else {
      a.plain.push_back(s);
    }
  }
  return a;
}

// The key text to check with: --pubkey, else the public half of --key, else the trusted one.
bool CheckKey(const TArgs& a, std::string& keyText) {
  // An explicit --pubkey wins even when --key is given too, and the key file is then not opened.
  if (!a.pubkey.empty()) {
    keyText = a.pubkey;
    return true;
  }
  if (!a.key.empty()) {
    TSigningKey key;
    std::string reason;
    if (!LoadSigningKey(a.key, key, reason)) {
      Print("error: " + reason);
      return false;
    }
    keyText = PublicKeyText(key.Public);
    return true;
  }
  keyText = UpdateKeyText();
  return true;
}

int Run(const std::vector<std::string>& args) {
  std::vector<char*> pointers;
  // The pointers refer to the strings in args, so they hold only while args is alive and
  // unchanged. The array has no closing null pointer, so loops must stop at argc.
  for (const std::string& s : args) pointers.push_back(const_cast<char*>(s.c_str()));
  const int argc = static_cast<int>(pointers.size());
  char** argv = pointers.data();
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const std::string command = argv[1];
  TArgs a = ParseArgs(argc, argv);
  auto usage = [] {
    std::fputs(USAGE, stderr);
    return 2;
  };
  if (!a.ok) return usage();

  if (command == "publish") {
    // A publish needs the private key itself, so there is no fallback to the trusted key as in
    // CheckKey.
    if (a.plain.size() != 2 || a.key.empty()) return usage();
    TSigningKey key;
    std::string reason;
    if (!LoadSigningKey(a.key, key, reason)) {
      Print("error: " + reason);
      return 1;
    }
    TPublishOptions o{a.plain[0], a.plain[1], a.stamp};
    return Publish(o, key, Print) ? 0 : 1;
  }
  if (command == "verify" || command == "extract") {
    std::string keyText;
    // The key is settled before the plain arguments are counted, so an unreadable key file gives
    // exit code 1 even when the folder is missing too.
    if (!CheckKey(a, keyText)) return 1;
    if (command == "verify") {
      if (a.plain.size() != 1) return usage();
      return Verify(a.plain[0], keyText, Print) ? 0 : 1;
    }
    if (a.plain.size() != 2) return usage();
    return Extract(a.plain[0], a.plain[1], keyText, Print) ? 0 : 1;
  }
  if (command == "inspect") {
    if (a.plain.size() != 1) return usage();
    std::string keyText;
    if (!CheckKey(a, keyText)) return 1;
    return Inspect(a.plain[0], a.against, keyText, Print) ? 0 : 1;
  }
  if (command == "key") {
    if (a.plain.size() != 1) return usage();
    TSigningKey key;
    std::string reason;
    if (!LoadSigningKey(a.plain[0], key, reason)) {
      Print("error: " + reason);
      return 1;
    }
    Print(PublicKeyText(key.Public));
    return 0;
  }
  return usage();
}

}  // namespace

int main() {
  try {
    // The arguments as UTF-8, whatever the code page: paths may hold any character.
    return Run(CommandLineUtf8());
  } catch (const std::exception& e) {
    Print(std::string("error: ") + e.what());
    return 1;
  }
}
