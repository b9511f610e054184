// Parsing of tarnixc's command line.
#include "uConsoleArgs.h"

#include "uStrUtils.h"

namespace tnx {

namespace {

// Turns the words of the command line into a TConsoleArgs and holds the usage text. The parser
// looks at a leading "schedule" first, as its words have a form of their own; otherwise it walks
// the words left to right, and options may stand before or after the command. Checks that need the
// whole line wait until the walk is over. The first problem ends the parsing with Error set, while
// the fields read up to then stay filled, so a caller must look at Error before it uses anything
// else.
bool PresetOf(const std::string& name, TConsolePreset& preset) {
  // The names match exactly, case included: "Fast" is unknown. No name leads to
  // TConsolePreset::None, so None in an accepted command line means that --preset was not given.
  if (name == "default") preset = TConsolePreset::Default;
  else if (name == "fast") preset = TConsolePreset::Fast;
  else if (name == "full") preset = TConsolePreset::Full;
  else if (name == "internet") preset = TConsolePreset::Internet;
  else return false;
  return true;
}

// "Chrome Cache, Opera,\"Vendor, Inc. *\"": names split at commas outside double quotes (a
// doubled quote inside stands for one), each trimmed; blanks belong to the names.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A doubled quote counts only inside quotes: "Vendor ""X"", Inc." in quotes gives the one
      // name Vendor "X", Inc. The extra ++i steps over the second quote, which would otherwise
      // close the quoted part.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        cur += '"';
        ++i;
      } else {
        // The quote itself is dropped and may stand in the middle of a name. One that is never
        // closed holds to the end of the text, so later commas become part of the name.
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      // Empty pieces are kept here; the caller drops them.
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last name has no comma behind it. An empty text gives one empty name, so the result has at
  // least one element.
  out.push_back(Trim(cur));
  return out;
}

}  // namespace

TConsoleArgs ParseConsoleArgs(const std::vector<std::string>& args) {
  TConsoleArgs r;
  // Returns a copy of r as filled so far, with Error added, so that a refusal is a single return
  // statement.
  auto fail = [&r](const std::string& why) {
    r.Error = why;
    return r;
  };
  bool presetSeen = false, jsonSeen = false;
  // The schedule's own words follow it; nothing of a scan applies.
  if (!args.empty() && args[0] == "schedule") {
    // Only the first word is looked at: "scan schedule" goes to the loop below and is refused as
    // an unknown argument.
    r.Command = TConsoleCommand::Schedule;
    // A missing action becomes an empty string, which picks the "needs show, set WHEN or remove"
    // message at the end of the chain.
    const std::string action = args.size() > 1 ? args[1] : std::string();
    if (action == "show" && args.size() == 2) r.ScheduleAction = TScheduleAction::Show;
    else if (action == "remove" && args.size() == 2) r.ScheduleAction = TScheduleAction::Remove;
    else if (action == "set" && args.size() > 2) {
      r.ScheduleAction = TScheduleAction::Set;
      // Skips "schedule" and the action: schedule set daily 03:00 leaves the words "daily" and
      // "03:00".
      r.ScheduleWords.assign(args.begin() + 2, args.end());
      std::string why;
      // WHEN is read during parsing, so a bad one is refused as a command line error before the
      // command runs.
      if (!ParseSchedule(r.ScheduleWords, r.Schedule, why)) return fail(why);
    } else if (action == "set") return fail("schedule set needs WHEN: never, logon, daily HH:MM or weekly DAY HH:MM");
    else if (action == "show" || action == "remove") return fail("schedule " + action + " takes nothing after it");
    else return fail(action.empty() ? "schedule needs show, set WHEN or remove" : "unknown schedule action: " + action);
    return r;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, since "=value" is cut off it below; args[i] keeps the word as typed for the last
    // error message.
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    // "--name=value" as well as "--name value".
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      // The first "=" divides, so a value may hold more of them: --json=a=b.json names the file
      // a=b.json. The value must be taken before erase shortens arg.
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.erase(eq);
        // Tells "--entries=", an empty value, from "--entries" with no value attached.
        hasValue = true;
      }
    }
    // Gives the value after "=" or else the next word, moving i so that the loop does not read
    // that word as an argument. The next word is taken as it stands, even when it begins with a
    // dash, which lets "--json -" work. False means that the line ended first.
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (arg == "scan" || arg == "clean") {
      // The same command given twice is refused as well.
      if (r.Command != TConsoleCommand::None) return fail("more than one command: " + arg);
      r.Command = arg == "scan" ? TConsoleCommand::Scan : TConsoleCommand::Clean;
    } else if (arg == "--update-community" && !hasValue) {
      if (r.Command != TConsoleCommand::None) return fail("more than one command: " + arg);
      r.Command = TConsoleCommand::UpdateCommunity;
    } else if (arg == "--help" || arg == "-h" || arg == "/?") {
      // Help replaces a command already read, and the words behind it are not looked at. An error
      // in a word before it still wins.
      r.Command = TConsoleCommand::Help;
      return r;
    } else if (arg == "--list" && !hasValue) {
      // A switch may be repeated without effect. With a value, as in "--list=1", it fails the
      // hasValue test and ends as an unknown argument.
      r.List = true;
    } else if (arg == "--yes" && !hasValue) {
      r.Yes = true;
    } else if (arg == "--preset") {
      if (presetSeen) return fail("--preset given twice");
      if (!takeValue()) return fail("--preset needs a name: default, fast, full or internet");
      if (!PresetOf(value, r.Preset)) return fail("unknown preset: " + value);
      presetSeen = true;
    } else if (arg == "--json") {
      if (jsonSeen) return fail("--json given twice");
      // An empty JsonFile means that no JSON is wanted, so an empty name cannot be let through as
      // a value.
      if (!takeValue() || value.empty()) return fail("--json needs a file name, or - for standard output");
      r.JsonFile = value;
      jsonSeen = true;
    } else if (arg == "--entries") {
      if (r.EntriesGiven) return fail("--entries given twice");
      if (!takeValue()) return fail("--entries needs a list of entry names separated by commas");
      // Set apart from the list, because an empty list has a meaning of its own: it turns all
      // entries off, while a missing option leaves the choice to the options.
      r.EntriesGiven = true;
      // By value, since the name may be shortened. "Chrome Cache *" loses its last two characters
      // and becomes "Chrome Cache"; "A,,B" gives A and B, the blank piece being skipped.
      for (std::string name : SplitNames(value)) {
        // As the file writes the section: "[Chrome Cache *]".
        if (EndsWith(name, " *")) name = Trim(name.substr(0, name.size() - 2));
        if (!name.empty()) r.Entries.push_back(name);
      }
    } else if (arg == "--keep-cookies") {
      if (r.KeepCookiesGiven) return fail("--keep-cookies given twice");
      if (!takeValue()) return fail("--keep-cookies needs a list of domains separated by commas");
      r.KeepCookiesGiven = true;
      // Stored as typed: the domains are neither split nor checked here.
      r.KeepCookies = value;
    } else if (arg == "--exclude") {
      if (r.ExcludeGiven) return fail("--exclude given twice");
      if (!takeValue()) return fail("--exclude needs a list of folders, files and masks separated by |");
      r.ExcludeGiven = true;
      // Stored as typed too, with its quotes and separators.
      r.Exclude = value;
    } else {
      return fail("unknown argument: " + args[i]);
    }
  }
  // Can only be told after the last word, since "--list scan" is as good as "scan --list". An
  // empty command line ends here too.
  if (r.Command == TConsoleCommand::None) return fail("no command given");
  if (r.Command == TConsoleCommand::UpdateCommunity &&
      (r.List || r.Yes || !r.JsonFile.empty() || presetSeen || r.EntriesGiven || r.KeepCookiesGiven))
    return fail("--update-community takes no other argument");
  return r;
}

// One string literal, so the pointer stays valid for the whole run and must not be freed. The text
// is written by hand: a new option, preset or exit code has to be added here as well as in the
// code.
const char* ConsoleUsage() {
  return "Usage: tarnixc scan  [--preset NAME] [--entries NAMES] [--keep-cookies DOMAINS] [--exclude LIST]\n"
         "                     [--list] [--json FILE]\n"
         "       tarnixc clean --yes [--preset NAME] [--entries NAMES] [--keep-cookies DOMAINS]\n"
         "                     [--exclude LIST] [--list] [--json FILE]\n"
         "       tarnixc --update-community\n"
         "       tarnixc schedule show | set WHEN | remove\n"
         "\n"
         "  scan            find junk with the options of tarnix.xml and report it\n"
         "  clean           scan, then remove the objects the scan left checked; refused while\n"
         "                  Tarnix Pro or another clean runs, and when tarnix.xml is missing,\n"
         "                  unreadable or holds scan options it cannot use, unless --preset\n"
         "                  names the options\n"
         "  --update-community\n"
         "                  download the community definitions from the address of the options\n"
         "                  (core\\community\\url) and put them in place of the file, keeping the\n"
         "                  previous copy beside it; the old file stays when the download fails\n"
         "  --yes           confirm that clean may delete (it refuses without)\n"
         "  --preset NAME   default, fast, full or internet: for this run only, not saved\n"
         "  --entries NAMES the community definitions entries to clean in this run, separated by\n"
         "                  commas (a name holding a comma in double quotes); only these, whatever\n"
         "                  the options chose; an empty list turns them all off\n"
         "  --keep-cookies DOMAINS\n"
         "                  this run's cookie keep list, separated by commas: the cookies of these\n"
         "                  domains and of every host below them are neither found nor removed\n"
         "  --exclude LIST  this run's exclusion list, separated by |: folders, files and masks\n"
         "                  (C:\\Projects\\, *.xlsx) that nothing finds or removes; a field\n"
         "                  holding a blank or a | in double quotes\n"
         "  --list          print every object under its row\n"
         "  --json FILE     write the result as UTF-8 JSON to FILE; with - it goes to standard\n"
         "                  output in place of the text; only a new file or an earlier result\n"
         "                  is written, never a folder, a device or another file\n"
         "  schedule show   how the automatic clean is set\n"
         "  schedule set WHEN\n"
         "                  clean automatically with \"tarnixc clean --yes\" as a task of the Task\n"
         "                  Scheduler (\\Tarnix Pro\\Scheduled clean, highest privileges):\n"
         "                  WHEN is never, logon, daily HH:MM or weekly DAY HH:MM, then idle\n"
         "                  (only when the machine is idle) and mains (only on mains power)\n"
         "  schedule remove clean automatically never (the same as set never)\n"
         "\n"
         "tarnixc keeps its options (tarnix.xml), traces and saved lists in its program folder:\n"
         "installed under Program Files it must run as an administrator (as a scheduled task\n"
         "of the system does), or it cannot write them there.\n"
         "\n"
         "Exit codes: 0 done, 1 engine failure or clean refused, 2 bad command line, 3 stopped.\n";
}

}  // namespace tnx
