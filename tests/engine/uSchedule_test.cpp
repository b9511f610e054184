// The automatic clean's text form and its task definition: every setting's XML read back by the
// system's parser, each element checked against the Task Scheduler schema's elements for its
// parent, and the values a scheduler acts on.
#include <gtest/gtest.h>

#include <windows.h>
#include <msxml2.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "uComPtr.h"
#include "uSchedule.h"
#include "uUnicode.h"

using namespace tnx;

namespace {

// Requested from CoCreateInstance because the XPath prefix is set through setProperty, which the
// plain IXMLDOMDocument interface does not have.
const IID kIID_IXMLDOMDocument2 = {0x2933BF95, 0x7B36, 0x11d2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// Used twice: bound to the prefix "t" for XPath, and compared with each element's own namespace.
// If it differs from the one in the XML, the "t:" paths find nothing.
const char kNs[] = "http://schemas.microsoft.com/windows/2004/02/mit/task";

// The schema's child elements of each element this program writes (taskschedulerschema.xsd,
// version 1.2), the Exec action's and the triggers' ones included.
const std::map<std::string, std::set<std::string>>& SchemaChildren() {
  // Built on the first call and shared after that. A key is a parent that may hold elements; a
  // leaf such as Command has no row, so an element found inside it is reported. TimeTrigger and
  // ScheduleByMonth are allowed as children but have no row of their own, so a task that starts to
  // use one of them needs a new row here.
  static const std::map<std::string, std::set<std::string>> m = {
      {"Task", {"RegistrationInfo", "Triggers", "Settings", "Data", "Principals", "Actions"}},
      {"RegistrationInfo", {"URI", "SecurityDescriptor", "Source", "Date", "Author", "Version", "Description", "Documentation"}},
      {"Triggers", {"BootTrigger", "RegistrationTrigger", "IdleTrigger", "TimeTrigger", "EventTrigger", "LogonTrigger",
                    "SessionStateChangeTrigger", "CalendarTrigger"}},
      {"LogonTrigger", {"Enabled", "StartBoundary", "EndBoundary", "Repetition", "ExecutionTimeLimit", "Delay", "UserId"}},
      {"CalendarTrigger", {"Enabled", "StartBoundary", "EndBoundary", "Repetition", "ExecutionTimeLimit", "RandomDelay",
                           "ScheduleByDay", "ScheduleByWeek", "ScheduleByMonth", "ScheduleByMonthDayOfWeek"}},
      {"ScheduleByDay", {"DaysInterval"}},
      {"ScheduleByWeek", {"WeeksInterval", "DaysOfWeek"}},
      {"DaysOfWeek", {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
      {"Principals", {"Principal"}},
      {"Principal", {"UserId", "LogonType", "GroupId", "DisplayName", "RunLevel", "ProcessTokenSidType", "RequiredPrivileges"}},
      {"Settings", {"AllowStartOnDemand", "RestartOnFailure", "MultipleInstancesPolicy", "DisallowStartIfOnBatteries",
                    "StopIfGoingOnBatteries", "AllowHardTerminate", "StartWhenAvailable", "NetworkProfileName",
                    "RunOnlyIfNetworkAvailable", "WakeToRun", "Enabled", "Hidden", "DeleteExpiredTaskAfter",
                    "IdleSettings", "NetworkSettings", "ExecutionTimeLimit", "Priority", "RunOnlyIfIdle",
                    "UseUnifiedSchedulingEngine", "DisallowStartOnRemoteAppSession"}},
      {"IdleSettings", {"Duration", "WaitTimeout", "StopOnIdleEnd", "RestartOnIdle"}},
      {"Actions", {"Exec", "ComHandler", "SendEmail", "ShowMessage"}},
      {"Exec", {"Command", "Arguments", "WorkingDirectory"}},
  };
  return m;
}

// The definition read by MSXML, with XPath over the task namespace as "t:".
class TTaskDoc {
 public:
  // Creates the parser, loads the text and then binds the prefix. If the parser cannot be created,
  // doc_ stays null and loaded_ stays false, so a caller must check Loaded() before it uses the
  // queries, which call through doc_ without testing it.
  explicit TTaskDoc(const std::string& xml) {
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid)) ||
        FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIID_IXMLDOMDocument2, doc_.PutVoid())))
      return;
    doc_->put_async(VARIANT_FALSE);
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR text = ::SysAllocString(Widen(xml).c_str());
    doc_->loadXML(text, &ok);
    ::SysFreeString(text);
    // Malformed XML is reported through ok, not by an exception, so this is the one place where a
    // parse failure becomes visible to the tests.
    loaded_ = ok == VARIANT_TRUE;
    BSTR name = ::SysAllocString(L"SelectionNamespaces");
    VARIANT v;
    v.vt = VT_BSTR;
    // XPath 1.0 has no default namespace: a bare "/Task" means an element in no namespace and
    // would not match the task's root. Binding "t" is what makes "/t:Task" work.
    v.bstrVal = ::SysAllocString(Widen(std::string("xmlns:t='") + kNs + "'").c_str());
    // The variant owns its string, so VariantClear frees that one, while the property name is a
    // separate string and is freed on its own.
    doc_->setProperty(name, v);
    ::VariantClear(&v);
    ::SysFreeString(name);
  }
  bool Loaded() const { return loaded_; }
  // The text of the one node at `path`; `found` says whether there is one.
  std::string Text(const std::string& path, bool* found = nullptr) const {
    TComPtr<IXMLDOMNode> node;
    BSTR p = ::SysAllocString(Widen(path).c_str());
    // If several nodes match, this gives the first in document order, so a path has to be specific
    // enough to mean one node.
    const HRESULT hr = doc_->selectSingleNode(p, node.Put());
    ::SysFreeString(p);
    // Set before the early return, so the caller gets an answer in both cases. A missing node and
    // an empty one both give an empty string; only this flag tells them apart.
    if (found) *found = hr == S_OK && node;
    if (hr != S_OK || !node) return std::string();
    BSTR t = nullptr;
    node->get_text(&t);
    std::string s = t ? Narrow(t) : std::string();
    ::SysFreeString(t);
    return s;
  }
  // Goes by the flag and not by the text, so an empty element, as a day below DaysOfWeek is,
  // counts as present.
  bool Has(const std::string& path) const {
    bool found = false;
    Text(path, &found);
    return found;
  }
  // Every element in the task's namespace under a parent the schema allows it below, as
  // "Parent/Child" for each one that is not.
  std::vector<std::string> OutsideSchema() const {
    // Mismatches are collected rather than ending the check at the first, and an empty list means
    // that none was found. The root is judged here because Walk only judges children against their
    // parent. Membership and namespace are what is checked, not the order, number or values of the
    // elements.
    std::vector<std::string> bad;
    TComPtr<IXMLDOMElement> root;
    if (FAILED(doc_->get_documentElement(root.Put())) || !root) return {"no root element"};
    if (Name(root.Get()) != "Task") bad.push_back("root " + Name(root.Get()));
    if (Ns(root.Get()) != kNs) bad.push_back("namespace " + Ns(root.Get()));
    Walk(root.Get(), bad);
    return bad;
  }

 private:
  // The base name leaves out a prefix, so the comparison does not depend on how the XML spells its
  // namespace.
  static std::string Name(IXMLDOMNode* n) {
    BSTR b = nullptr;
    n->get_baseName(&b);
    std::string s = b ? Narrow(b) : std::string();
    ::SysFreeString(b);
    return s;
  }
  // An element in no namespace gives an empty string, which differs from kNs and is therefore
  // reported.
  static std::string Ns(IXMLDOMNode* n) {
    BSTR b = nullptr;
    n->get_namespaceURI(&b);
    std::string s = b ? Narrow(b) : std::string();
    ::SysFreeString(b);
    return s;
  }
  // Checks the children of one element and then descends into each, also into one just reported.
  // Below an unknown element its children are reported too: Foo under Task with Bar inside gives
  // "Task/Foo" and "Foo/Bar".
  static void Walk(IXMLDOMNode* parent, std::vector<std::string>& bad) {
    const std::string name = Name(parent);
    TComPtr<IXMLDOMNodeList> kids;
    parent->get_childNodes(kids.Put());
    long count = 0;
    if (kids) kids->get_length(&count);
    for (long i = 0; i < count; ++i) {
      TComPtr<IXMLDOMNode> kid;
      kids->get_item(i, kid.Put());
      DOMNodeType type;
      // The child list also holds text and comment nodes, which the schema table says nothing
      // about. The order of the tests matters: kid must exist before it is asked, and type has a
      // value only after the call succeeded.
      if (!kid || FAILED(kid->get_nodeType(&type)) || type != NODE_ELEMENT) continue;
      const auto it = SchemaChildren().find(name);
      // The lookup must be compared with end() before its set is read, since a parent without a
      // row has no set.
      if (Ns(kid.Get()) != kNs || it == SchemaChildren().end() || !it->second.count(Name(kid.Get())))
        bad.push_back(name + "/" + Name(kid.Get()));
      Walk(kid.Get(), bad);
    }
  }
  TComPtr<IXMLDOMDocument2> doc_;
  bool loaded_ = false;
};

class ScheduleXml : public ::testing::Test {
 protected:
  // CoCreateInstance needs COM on the calling thread. The documents are locals of the test bodies,
  // so they release their interfaces before this member is destroyed.
  TComInit com_;
};

const char kFolder[] = "C:\\Program Files\\Tarnix Pro\\";
// A Monday, and the date part of each expected StartBoundary. The "weekly sunday" case expects
// this same date, so the boundary is the day passed in and is not moved to the trigger's weekday.
const char kDay[] = "2027-01-04";

// One setting in its text form with what its task must and must not contain. The absent paths
// catch a trigger or condition left over from another kind of setting, which checks of values
// alone would miss.
struct TXmlCase {
  const char* when;
  // Paths below /t:Task/ and the text each must hold.
  std::vector<std::pair<std::string, std::string>> values;
  // Paths below /t:Task/ that must not be there.
  std::vector<std::string> absent;
};

// The rows cover each kind of trigger, with the idle and mains conditions apart and together,
// because each condition must change its own elements only: "daily 23:59 idle" still expects
// DisallowStartIfOnBatteries to be false. "never" is a full task that merely has no trigger.
const TXmlCase kXmlCases[] = {
    {"never", {{"t:Settings/t:RunOnlyIfIdle", "false"}},
     {"t:Triggers/t:LogonTrigger", "t:Triggers/t:CalendarTrigger", "t:Settings/t:IdleSettings"}},
    {"logon", {{"t:Triggers/t:LogonTrigger/t:Enabled", "true"}, {"t:Settings/t:DisallowStartIfOnBatteries", "false"}},
     {"t:Triggers/t:CalendarTrigger", "t:Triggers/t:LogonTrigger/t:UserId"}},
    {"daily 03:00",
     {{"t:Triggers/t:CalendarTrigger/t:StartBoundary", "2027-01-04T03:00:00"},
      {"t:Triggers/t:CalendarTrigger/t:ScheduleByDay/t:DaysInterval", "1"},
      {"t:Settings/t:StopIfGoingOnBatteries", "false"}},
     {"t:Triggers/t:LogonTrigger", "t:Triggers/t:CalendarTrigger/t:ScheduleByWeek"}},
    {"daily 23:59 idle",
     {{"t:Triggers/t:CalendarTrigger/t:StartBoundary", "2027-01-04T23:59:00"},
      {"t:Settings/t:RunOnlyIfIdle", "true"},
      {"t:Settings/t:IdleSettings/t:Duration", "PT10M"},
      {"t:Settings/t:IdleSettings/t:StopOnIdleEnd", "false"},
      {"t:Settings/t:DisallowStartIfOnBatteries", "false"}},
     {}},
    {"weekly monday 07:05 mains",
     {{"t:Triggers/t:CalendarTrigger/t:StartBoundary", "2027-01-04T07:05:00"},
      {"t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:WeeksInterval", "1"},
      {"t:Settings/t:DisallowStartIfOnBatteries", "true"},
      {"t:Settings/t:StopIfGoingOnBatteries", "true"},
      {"t:Settings/t:RunOnlyIfIdle", "false"}},
     {"t:Triggers/t:CalendarTrigger/t:ScheduleByDay", "t:Settings/t:IdleSettings",
      "t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:DaysOfWeek/t:Sunday"}},
    {"weekly sunday 00:00 idle mains",
     {{"t:Triggers/t:CalendarTrigger/t:StartBoundary", "2027-01-04T00:00:00"},
      {"t:Settings/t:RunOnlyIfIdle", "true"},
      {"t:Settings/t:DisallowStartIfOnBatteries", "true"}},
     {"t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:DaysOfWeek/t:Monday"}},
};

// Takes each setting from text through the parser to XML and back. The common action and principal
// are checked for all rows, then the row's own values, and last the description, from which the
// setting must be recovered unchanged.
TEST_F(ScheduleXml, EverySettingIsATaskOfTheSchemaWithItsTriggersActionAndConditions) {
  for (const TXmlCase& c : kXmlCases) {
    SCOPED_TRACE(c.when);
    TSchedule s;
    std::string error;
    ASSERT_TRUE(ParseScheduleText(c.when, s, error)) << error;
    const std::string xml = BuildScheduleTaskXml(s, kFolder, kDay);
    TTaskDoc doc(xml);
    // Has to end the test on failure, because the queries below would call through a null doc_ if
    // the parser was not created.
    ASSERT_TRUE(doc.Loaded()) << xml;
    // Compared with an empty list instead of testing for emptiness, so that a failure prints the
    // offending "Parent/Child" pairs.
    EXPECT_EQ(doc.OutsideSchema(), std::vector<std::string>()) << xml;
    // What every setting runs, and how.
    EXPECT_EQ(doc.Text("/t:Task/t:Actions/t:Exec/t:Command"), "C:\\Program Files\\Tarnix Pro\\tarnixc.exe");
    EXPECT_EQ(doc.Text("/t:Task/t:Actions/t:Exec/t:Arguments"), "clean --yes");
    EXPECT_EQ(doc.Text("/t:Task/t:Actions/t:Exec/t:WorkingDirectory"), "C:\\Program Files\\Tarnix Pro");
    EXPECT_EQ(doc.Text("/t:Task/t:Principals/t:Principal/t:RunLevel"), "HighestAvailable");
    EXPECT_EQ(doc.Text("/t:Task/t:Principals/t:Principal/t:LogonType"), "InteractiveToken");
    EXPECT_EQ(doc.Text("/t:Task/t:Settings/t:MultipleInstancesPolicy"), "IgnoreNew");
    for (const auto& v : c.values) EXPECT_EQ(doc.Text("/t:Task/" + v.first), v.second) << v.first;
    for (const std::string& p : c.absent) EXPECT_FALSE(doc.Has("/t:Task/" + p)) << p;
    // The weekly trigger names exactly its one day.
    if (s.Kind == TScheduleKind::Weekly) {
      std::string day = ScheduleDayName(s.Day);
      // XML names are case-sensitive and the schema's days begin with a capital. The arithmetic
      // needs a lower-case first letter: 'm' - 'a' + 'A' is 'M', so "monday" becomes "Monday".
      day[0] = static_cast<char>(day[0] - 'a' + 'A');
      EXPECT_TRUE(doc.Has("/t:Task/t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:DaysOfWeek/t:" + day));
    }
    // The setting comes back from the description the task keeps.
    TSchedule back;
    EXPECT_TRUE(ScheduleFromDescription(doc.Text("/t:Task/t:RegistrationInfo/t:Description"), back));
    EXPECT_TRUE(back == s);
  }
}

// The expected strings are plain paths, since MSXML undoes the escaping that the markup characters
// need. The root keeps its backslash as working directory, because "E:" alone means the current
// folder of that drive. A folder given without a final backslash gets one before the program name,
// and the last row takes a non-ASCII UTF-8 name through the same way.
TEST_F(ScheduleXml, AProgramFolderWithMarkupCharactersOrARootStaysThePathItIs) {
  const struct {
    const char* folder;
    const char* command;
    const char* workdir;
  } cases[] = {
      {"D:\\Tools & <More>\\Tarnix \"Pro\"\\", "D:\\Tools & <More>\\Tarnix \"Pro\"\\tarnixc.exe", "D:\\Tools & <More>\\Tarnix \"Pro\""},
      {"E:\\", "E:\\tarnixc.exe", "E:\\"},
      {"C:\\Tarnix", "C:\\Tarnix\\tarnixc.exe", "C:\\Tarnix"},
      {"C:\\Program Files\\\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\\", "C:\\Program Files\\\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\\tarnixc.exe",
       "C:\\Program Files\\\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
  };
  TSchedule s;
  // Only the kind is set; the time keeps its default, as this test looks at nothing but the
  // action's two paths.
  s.Kind = TScheduleKind::Daily;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TTaskDoc doc(BuildScheduleTaskXml(s, c.folder, kDay));
    ASSERT_TRUE(doc.Loaded());
    EXPECT_EQ(doc.Text("/t:Task/t:Actions/t:Exec/t:Command"), c.command);
    EXPECT_EQ(doc.Text("/t:Task/t:Actions/t:Exec/t:WorkingDirectory"), c.workdir);
  }
}

// Accepted rows show the normal form: case is ignored, "Mon" becomes "monday", "3:00" becomes
// "03:00", and "mains idle" comes back as "idle mains". Refused rows mark the limits: hour 24 and
// minute 60 are out of range, minutes need two digits, a weekly setting needs its day, and "never"
// takes no condition.
TEST(ScheduleText, TheWordsOfTheCommandLineReadAsTheSettingTheyNameOrAreRefused) {
  const struct {
    std::vector<std::string> words;
    const char* text;  // the setting's own text form; nullptr: refused
  } cases[] = {
      {{"never"}, "never"},
      {{"NEVER"}, "never"},
      {{"logon"}, "logon"},
      {{"logon", "idle"}, "logon idle"},
      {{"daily", "3:00"}, "daily 03:00"},
      {{"daily", "03:07", "mains", "idle"}, "daily 03:07 idle mains"},
      {{"weekly", "Mon", "22:30"}, "weekly monday 22:30"},
      {{"weekly", "saturday", "00:00", "idle"}, "weekly saturday 00:00 idle"},
      {{}, nullptr},
      {{"hourly"}, nullptr},
      {{"daily"}, nullptr},
      {{"daily", "24:00"}, nullptr},
      {{"daily", "3:60"}, nullptr},
      {{"daily", "3"}, nullptr},
      {{"daily", "3:0"}, nullptr},
      {{"daily", "-1:00"}, nullptr},
      {{"weekly", "03:00"}, nullptr},
      {{"weekly", "someday", "03:00"}, nullptr},
      {{"never", "idle"}, nullptr},
      {{"daily", "03:00", "quietly"}, nullptr},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& w : c.words) joined += w + " ";
    SCOPED_TRACE(joined);
    TSchedule s;
    std::string error;
    const bool ok = ParseSchedule(c.words, s, error);
    // The row and not the result chooses the branch, so a refused row that parses fails here
    // instead of going on to the comparison of texts.
    if (!c.text) {
      EXPECT_FALSE(ok);
      // A refusal must come with a message, since that is all the caller could show for it.
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ScheduleText(s), c.text);
    // The text form reads back as the same setting.
    TSchedule back;
    // The normal form must itself be valid input: "daily 3:00" is written as "daily 03:00", which
    // has to parse to an equal setting.
    ASSERT_TRUE(ParseScheduleText(ScheduleText(s), back, error)) << error;
    EXPECT_TRUE(back == s);
  }
}

// Three ways to fail: no text at all, a valid setting behind a foreign prefix, and the right
// prefix before words that are no setting. Both the prefix and the rest have to fit.
TEST(ScheduleText, ADescriptionOfAnotherTaskNamesNoSetting) {
  TSchedule s;
  EXPECT_FALSE(ScheduleFromDescription("", s));
  EXPECT_FALSE(ScheduleFromDescription("Cleans the disk: daily 03:00", s));
  EXPECT_FALSE(ScheduleFromDescription(std::string(SCHEDULE_DESCRIPTION_PREFIX) + "sometimes", s));
}

}  // namespace
