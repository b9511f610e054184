// The automatic clean's text form and task definition.
#include "uSchedule.h"

#include <cstdio>
#include <cstdlib>

#include "uStrUtils.h"

namespace tnx {

namespace {

const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
// The schema's element names of the days, in the same order.
const char* const kDayElements[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "3:00", "03:00", "23:59".
bool ParseTime(const std::string& text, int& hour, int& minute) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
  hour = std::atoi(text.substr(0, colon).c_str());
  minute = std::atoi(text.substr(colon + 1).c_str());
  return hour <= 23 && minute <= 59;
}

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

bool TSchedule::operator==(const TSchedule& o) const {
  if (Kind != o.Kind) return false;
  if (Kind == TScheduleKind::Never) return true;
  if (IdleOnly != o.IdleOnly || MainsOnly != o.MainsOnly) return false;
  if (Kind == TScheduleKind::Logon) return true;
  if (Hour != o.Hour || Minute != o.Minute) return false;
  return Kind == TScheduleKind::Daily || Day == o.Day;
}

const char* ScheduleDayName(int day) { return day >= 0 && day < 7 ? kDays[day] : ""; }

std::string ScheduleText(const TSchedule& s) {
  std::string t;
  switch (s.Kind) {
    case TScheduleKind::Never: return "never";
    case TScheduleKind::Logon: t = "logon"; break;
    case TScheduleKind::Daily: t = StrFormat("daily %02d:%02d", s.Hour, s.Minute); break;
    case TScheduleKind::Weekly: t = StrFormat("weekly %s %02d:%02d", ScheduleDayName(s.Day), s.Hour, s.Minute); break;
  }
  if (s.IdleOnly) t += " idle";
  if (s.MainsOnly) t += " mains";
  return t;
}

bool ParseSchedule(const std::vector<std::string>& words, TSchedule& s, std::string& error) {
  TSchedule r;
  size_t i = 0;
  auto next = [&]() { return i < words.size() ? Lower(Trim(words[i++])) : std::string(); };
  const std::string kind = next();
  if (kind == "never") {
    r.Kind = TScheduleKind::Never;
  } else if (kind == "logon") {
    r.Kind = TScheduleKind::Logon;
  } else if (kind == "daily" || kind == "weekly") {
    r.Kind = kind == "daily" ? TScheduleKind::Daily : TScheduleKind::Weekly;
    if (r.Kind == TScheduleKind::Weekly) {
      const std::string day = next();
      r.Day = -1;
      for (int d = 0; d < 7; ++d)
        if (day == kDays[d] || (day.size() == 3 && std::string(kDays[d]).compare(0, 3, day) == 0)) r.Day = d;
      if (r.Day < 0) {
        error = day.empty() ? "weekly needs a day: monday ... sunday" : "unknown day: " + day;
        return false;
      }
    }
    const std::string time = next();
    if (!ParseTime(time, r.Hour, r.Minute)) {
      error = time.empty() ? kind + " needs a time, HH:MM" : "not a time of day (HH:MM): " + time;
      return false;
    }
  } else {
    error = kind.empty() ? "no schedule given: never, logon, daily HH:MM or weekly DAY HH:MM"
                         : "unknown schedule: " + kind + " (never, logon, daily HH:MM or weekly DAY HH:MM)";
    return false;
  }
  while (i < words.size()) {
    const std::string cond = next();
    if (r.Kind == TScheduleKind::Never) {
      error = "never takes nothing after it: " + cond;
      return false;
    }
    if (cond == "idle") r.IdleOnly = true;
    else if (cond == "mains") r.MainsOnly = true;
    else {
      error = "unknown condition: " + cond + " (idle, mains)";
      return false;
    }
  }
  s = r;
  return true;
}

bool ParseScheduleText(const std::string& text, TSchedule& s, std::string& error) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : text + " ") {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return ParseSchedule(words, s, error);
}

std::string BuildScheduleTaskXml(const TSchedule& s, const std::string& programFolder, const std::string& startDay) {
  std::string folder = programFolder;
  // "C:\" stays a root; any other folder loses its trailing backslash.
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const std::string exe = folder + (folder.back() == '\\' ? "" : "\\") + "tarnixc.exe";
  const std::string start = startDay + StrFormat("T%02d:%02d:00", s.Hour, s.Minute);

  std::string x;
  x += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
  x += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n";
  x += "  <RegistrationInfo>\r\n";
  x += "    <Author>Tarnix Pro</Author>\r\n";
  x += "    <Description>" + XmlEscape(SCHEDULE_DESCRIPTION_PREFIX + ScheduleText(s)) + "</Description>\r\n";
  x += "  </RegistrationInfo>\r\n";
  x += "  <Triggers>\r\n";
  switch (s.Kind) {
    case TScheduleKind::Never: break;
    case TScheduleKind::Logon:
      x += "    <LogonTrigger>\r\n      <Enabled>true</Enabled>\r\n    </LogonTrigger>\r\n";
      break;
    case TScheduleKind::Daily:
      x += "    <CalendarTrigger>\r\n      <StartBoundary>" + start + "</StartBoundary>\r\n      <Enabled>true</Enabled>\r\n";
      x += "      <ScheduleByDay>\r\n        <DaysInterval>1</DaysInterval>\r\n      </ScheduleByDay>\r\n";
      x += "    </CalendarTrigger>\r\n";
      break;
    case TScheduleKind::Weekly:
      x += "    <CalendarTrigger>\r\n      <StartBoundary>" + start + "</StartBoundary>\r\n      <Enabled>true</Enabled>\r\n";
      x += "      <ScheduleByWeek>\r\n        <DaysOfWeek>\r\n          <" + std::string(kDayElements[s.Day % 7]) +
           " />\r\n        </DaysOfWeek>\r\n        <WeeksInterval>1</WeeksInterval>\r\n      </ScheduleByWeek>\r\n";
      x += "    </CalendarTrigger>\r\n";
      break;
  }
  x += "  </Triggers>\r\n";
  // The program folder under Program Files is written only with the highest privileges; the
  // user's own token keeps the clean on the user's profile.
  x += "  <Principals>\r\n    <Principal id=\"Author\">\r\n      <LogonType>InteractiveToken</LogonType>\r\n";
  x += "      <RunLevel>HighestAvailable</RunLevel>\r\n    </Principal>\r\n  </Principals>\r\n";
  x += "  <Settings>\r\n";
  x += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n";
  // Both default to true in the schema: a machine on batteries would never clean unless they are
  // written out.
  x += std::string("    <DisallowStartIfOnBatteries>") + Bool(s.MainsOnly) + "</DisallowStartIfOnBatteries>\r\n";
  x += std::string("    <StopIfGoingOnBatteries>") + Bool(s.MainsOnly) + "</StopIfGoingOnBatteries>\r\n";
  x += "    <StartWhenAvailable>true</StartWhenAvailable>\r\n";
  x += std::string("    <RunOnlyIfIdle>") + Bool(s.IdleOnly) + "</RunOnlyIfIdle>\r\n";
  if (s.IdleOnly) {
    x += "    <IdleSettings>\r\n      <Duration>PT10M</Duration>\r\n      <WaitTimeout>PT1H</WaitTimeout>\r\n";
    x += "      <StopOnIdleEnd>false</StopOnIdleEnd>\r\n      <RestartOnIdle>false</RestartOnIdle>\r\n    </IdleSettings>\r\n";
  }
  x += "    <ExecutionTimeLimit>PT2H</ExecutionTimeLimit>\r\n";
  x += "    <Enabled>true</Enabled>\r\n";
  x += "  </Settings>\r\n";
  x += "  <Actions Context=\"Author\">\r\n    <Exec>\r\n";
  x += "      <Command>" + XmlEscape(exe) + "</Command>\r\n";
  x += "      <Arguments>clean --yes</Arguments>\r\n";
  x += "      <WorkingDirectory>" + XmlEscape(folder) + "</WorkingDirectory>\r\n";
  x += "    </Exec>\r\n  </Actions>\r\n";
  x += "</Task>\r\n";
  return x;
}

bool ScheduleFromDescription(const std::string& description, TSchedule& s) {
  const std::string prefix = SCHEDULE_DESCRIPTION_PREFIX;
  if (description.compare(0, prefix.size(), prefix) != 0) return false;
  std::string error;
  return ParseScheduleText(description.substr(prefix.size()), s, error);
}

}  // namespace tnx
