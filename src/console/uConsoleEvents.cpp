// The event of a console clean and its writers.
#include "uConsoleEvents.h"

#include <windows.h>

#include "uFileIO.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Turns the outcome of a clean into one event and delivers it. CleanEventOf chooses type, id and
// the five strings; a TEventWriter then hands them to the Windows event log or appends them to a
// file as the line EventRecordLine builds. MakeRunEventWriter decides by an environment variable
// whether a run uses the log alone or both. A writer reports failure only through the bool it
// returns.
const char* TypeName(TEventType t) {
  switch (t) {
    case TEventType::Warning: return "warning";
    case TEventType::Error: return "error";
    default: return "information";
  }
}

class TEventLogWriter : public TEventWriter {
 public:
  bool Write(const TCleanEvent& e) override {
    // A source that was never registered (a copy run outside its installation) still reports:
    // the log then shows the strings without the message.
    HANDLE source = ::RegisterEventSourceW(nullptr, Widen(EVENT_SOURCE).c_str());
    if (!source) return false;
    // Holds the converted text while the log reads it. It must be complete before the pointers
    // below are taken, since a growing vector moves its strings and could leave earlier pointers
    // dangling.
    std::vector<std::wstring> wide;
    for (const std::string& s : e.Strings) wide.push_back(Widen(s));
    std::vector<LPCWSTR> strings;
    for (const std::wstring& w : wide) strings.push_back(w.c_str());
    const WORD type = e.Type == TEventType::Error     ? EVENTLOG_ERROR_TYPE
                      : e.Type == TEventType::Warning ? EVENTLOG_WARNING_TYPE
                                                      : EVENTLOG_INFORMATION_TYPE;
    const BOOL ok = ::ReportEventW(source, type, 0, e.Id, nullptr, static_cast<WORD>(strings.size()), 0,
                                   strings.empty() ? nullptr : strings.data(), nullptr);
    ::DeregisterEventSource(source);
    return ok != FALSE;
  }
};

class TEventRecordWriter : public TEventWriter {
 public:
  explicit TEventRecordWriter(const std::string& file) : file_(file) {}
  bool Write(const TCleanEvent& e) override {
    // The file is opened anew for an event and created when missing. Append access alone puts the
    // data at the end of what is there, and others may read but not write meanwhile.
    THandle h(::CreateFileW(Widen(file_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return false;
    const std::string line = EventRecordLine(e) + "\r\n";
    DWORD written = 0;
    // A line written only in part counts as a failure.
    return ::WriteFile(h.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
  }

 private:
  std::string file_;
};

class TBothWriters : public TEventWriter {
 public:
  TBothWriters(std::unique_ptr<TEventWriter> a, std::unique_ptr<TEventWriter> b) : a_(std::move(a)), b_(std::move(b)) {}
  bool Write(const TCleanEvent& e) override {
    // The first result is kept aside and the second writer called before the &&, so a failure of
    // the first does not keep the event from the second.
    const bool first = a_->Write(e);
    return b_->Write(e) && first;
  }

 private:
  std::unique_ptr<TEventWriter> a_, b_;
};

}  // namespace

// The order of the tests decides: refused comes before failed, and failed before objects left
// behind. When none applies, the defaults of TCleanEvent stand, an information event with
// EVENT_CLEANED and an empty last string.
TCleanEvent CleanEventOf(const TRunOutcome& o, int64_t notRemoved, double seconds, const std::string& traceFolder) {
  TCleanEvent e;
  std::string text;
  if (o.Refused) {
    e.Type = TEventType::Error;
    e.Id = EVENT_REFUSED;
    // The outcome's text starts with what the console prints before it.
    text = o.Error;
    const std::string lead = "clean refused: ";
    if (text.compare(0, lead.size(), lead) == 0) text.erase(0, lead.size());
  } else if (o.Failed) {
    e.Type = TEventType::Error;
    e.Id = EVENT_FAILED;
    text = o.Error.empty() ? std::string("see the trace log in ") + traceFolder : o.Error;
  } else if (notRemoved > 0 || o.Aborted) {
    // A stopped clean left what it did not reach: a warning as well.
    e.Type = TEventType::Warning;
    e.Id = EVENT_OBJECTS_STAYED;
    text = traceFolder;
  }
  // The order is fixed, as a message refers to its insertion strings by position. 2 objects of
  // 3250 bytes removed, 1 left and 0.42 seconds give "2", "3250", "1", "0.4" and the text.
  e.Strings = {StrFormat("%lld", static_cast<long long>(o.RemovedCount)),
               StrFormat("%lld", static_cast<long long>(o.RemovedSize)), StrFormat("%lld", static_cast<long long>(notRemoved)),
               StrFormat("%.1f", seconds), text};
  return e;
}

// Nothing is escaped. In an event of CleanEventOf only the last string is free text, so the first
// four bars still divide the fields.
std::string EventRecordLine(const TCleanEvent& e) {
  std::string line = StrFormat("%s %u ", TypeName(e.Type), static_cast<unsigned>(e.Id));
  for (size_t i = 0; i < e.Strings.size(); ++i) line += (i ? "|" : "") + e.Strings[i];
  return line;
}

std::unique_ptr<TEventWriter> MakeEventLogWriter() { return std::make_unique<TEventLogWriter>(); }

std::unique_ptr<TEventWriter> MakeEventRecordWriter(const std::string& file) {
  return std::make_unique<TEventRecordWriter>(file);
}

std::unique_ptr<TEventWriter> MakeRunEventWriter() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = ::GetEnvironmentVariableW(Widen(EVENT_RECORD_VARIABLE).c_str(), buf, MAX_PATH * 2);
  // 0 means unset or empty; a value too long for the buffer returns the size it needs. Either way
  // only the event log is used.
  if (n == 0 || n >= MAX_PATH * 2) return MakeEventLogWriter();
  return std::make_unique<TBothWriters>(MakeEventLogWriter(), MakeEventRecordWriter(Narrow(buf, n)));
}

}  // namespace tnx
