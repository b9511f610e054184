// XML file layer: path normalisation, reading and writing by path, sections, attributes, load
// of files in other encodings, save as UTF-8, and the inactive document after a failed load.
#include "XMLFile.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <thread>

#include "uHandles.h"
#include "uSysUtils.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Gives a value of another kind as a marker text, so a wrong kind shows as a readable mismatch
// instead of an exception from std::get.
std::string Text(const TXmlValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : "<not a string>";
}

// No test stores this text, so reading it back means that the path or attribute gave nothing of
// its own.
const TXmlValue kDefault = std::string("DEFAULT");

// Each search starts one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa". The tags counted here cannot overlap.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is named after the test alone, without its suite, so two suites with a test of the
    // same name would share a file.
    name_ = std::string("xml_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
    // A parameterised test's name ends in "/0", "/1" and so on, and the slash would be taken for a
    // folder.
    for (char& c : name_)
      if (c == '/') c = '_';
    path_ = ProgramFolder() + name_;
    ::DeleteFileA(path_.c_str());
    // Only the bare name is given; the object puts the program folder before it, so it works on
    // the same file as path_.
    xml_ = std::make_unique<TXMLFile>(name_);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so no file stays behind to be found by a later
    // run.
    xml_.reset();
    ::DeleteFileA(path_.c_str());
  }

  std::string name_, path_;
  std::unique_ptr<TXMLFile> xml_;
};

struct TPathCase {
  const char* path;
  std::vector<std::string> names;
};

class XmlPathTest : public XmlFileTest, public ::testing::WithParamInterface<TPathCase> {};

TEST_P(XmlPathTest, NormalizeTrimsBlanksAndOneDelimiterAndTurnsBlanksIntoUnderscores) {
  EXPECT_EQ(xml_->NormalizePath(GetParam().path), GetParam().names);
}

// Each blank inside a name becomes its own underscore: the two in "my  key" give "my__key". A path
// of nothing but blanks, or of one delimiter, gives no names at all.
INSTANTIATE_TEST_SUITE_P(
    Paths, XmlPathTest,
    ::testing::Values(TPathCase{" \\application\\options\\ ", {"application", "options"}},
                      TPathCase{"application\\options", {"application", "options"}},
                      TPathCase{"my key", {"my_key"}}, TPathCase{"\\core\\my  key\\x", {"core", "my__key", "x"}},
                      TPathCase{"\\a", {"a"}}, TPathCase{"a\\", {"a"}}, TPathCase{"   ", {}},
                      TPathCase{"\\", {}}));

TEST_F(XmlFileTest, JoinPathPutsTheDelimiterBeforeEachName) {
  EXPECT_EQ(xml_->JoinPath({"application", "options", "last"}), "\\application\\options\\last");
  EXPECT_EQ(xml_->Delimiter(), '\\');
  EXPECT_EQ(xml_->FullFileName(), ProgramFolder() + name_);
}

TEST_F(XmlFileTest, PathWithSurroundingBlanksAndDelimitersAddressesTheSameElement) {
  xml_->SetValue("application\\options\\x", std::string("v"));
  // The outer blanks go first, then one delimiter at each end, which leaves the path that was
  // written above.
  EXPECT_EQ(Text(xml_->GetValue(" \\application\\options\\x\\ ", kDefault)), "v");
  EXPECT_EQ(Text(xml_->GetValue("application\\options\\y", kDefault)), "DEFAULT");
}

// An element name cannot hold a blank, so writing and reading must replace it in the same way;
// otherwise "my key" would be written but never found again.
TEST_F(XmlFileTest, BlankInASegmentBecomesAnUnderscoreInTheFile) {
  xml_->OpenSection({"application"}, true);
  xml_->SetValue("my key", int32_t{1});
  EXPECT_EQ(Text(xml_->GetValue("my_key", kDefault)), "1");
  EXPECT_EQ(Text(xml_->GetValue("my key", kDefault)), "1");
  ASSERT_TRUE(xml_->Save());
  EXPECT_NE(ReadAll(path_).find("<my_key>1</my_key>"), std::string::npos);
}

// An empty element cannot be told from a missing one by reading it: a caller that stores an empty
// text gets its own default back. The same goes for an element that holds child elements.
TEST_F(XmlFileTest, EmptyTextOrChildElementsReadTheDefault) {
  xml_->SetValue("application\\empty", std::string());
  xml_->SetValue("application\\parent\\child", std::string("c"));
  EXPECT_EQ(Text(xml_->GetValue("application\\empty", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetValue("application\\parent", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetValue("application\\parent\\child", kDefault)), "c");
  // A default of another kind comes back as it was given.
  EXPECT_EQ(std::get<bool>(xml_->GetValue("application\\empty", true)), true);
}

// SetValue adds an element and does not look for one to replace, while GetValue takes the first.
// Whoever writes a path again must therefore clear the document before, or reads go on giving the
// oldest value.
TEST_F(XmlFileTest, SamePathWrittenTwiceGivesTwoElementsAndReadsTheFirst) {
  xml_->OpenSection({"application", "options", "core"}, true);
  xml_->SetValue("eraseall", true);
  xml_->SetValue("eraseall", false);
  EXPECT_EQ(Text(xml_->GetValue("eraseall", kDefault)), "true");
  xml_->ResetSection();
  ASSERT_TRUE(xml_->Save());
  EXPECT_EQ(Count(ReadAll(path_), "<eraseall>"), 2u);
  // The elements follow each other without line breaks or indentation, so the written text can be
  // matched as one string.
  EXPECT_NE(ReadAll(path_).find("<eraseall>true</eraseall><eraseall>false</eraseall>"), std::string::npos);
}

// Only the last name of a path makes a new element each time. Were the inner ones added too, b
// would land in a second options element.
TEST_F(XmlFileTest, InnerElementsOfAPathAreReusedAndTheLastIsAppended) {
  xml_->SetValue("application\\options\\a", std::string("1"));
  xml_->SetValue("application\\options\\b", std::string("2"));
  ASSERT_TRUE(xml_->Save());
  const std::string text = ReadAll(path_);
  EXPECT_EQ(Count(text, "<application>"), 1u);
  EXPECT_EQ(Count(text, "<options>"), 1u);
  EXPECT_NE(text.find("<options><a>1</a><b>2</b></options>"), std::string::npos);
}

TEST_F(XmlFileTest, NamesAreCaseSensitive) {
  xml_->SetValue("application\\main\\lngfile", std::string("english.lng"));
  // The case differs in the last name here and in the first name on the next line, so both ends of
  // the path are compared exactly.
  EXPECT_EQ(Text(xml_->GetValue("application\\main\\LngFile", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetValue("Application\\main\\lngfile", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetValue("application\\main\\lngfile", kDefault)), "english.lng");
}

TEST_F(XmlFileTest, AttributesOfPresentAndMissingElements) {
  // An empty value still makes the element, which has to exist first because SetAttribute creates
  // none.
  xml_->SetValue("application", std::string());
  xml_->SetAttribute("application", "title", std::string("tarnix pro"));
  xml_->SetAttribute("application", "count", int64_t{-7});
  xml_->SetAttribute("missing", "title", std::string("nowhere"));  // no element: nothing happens
  EXPECT_EQ(Text(xml_->GetAttribute("application", "title", kDefault)), "tarnix pro");
  EXPECT_EQ(Text(xml_->GetAttribute("application", "count", kDefault)), "-7");
  EXPECT_EQ(Text(xml_->GetAttribute("application", "version", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetAttribute("missing", "title", kDefault)), "DEFAULT");
  ASSERT_TRUE(xml_->Save());
  // Searches the whole file, so neither an element nor an attribute text was written for the
  // missing path.
  EXPECT_EQ(ReadAll(path_).find("missing"), std::string::npos);
}

TEST_F(XmlFileTest, SectionsStartPathsBelowThemUntilReset) {
  xml_->OpenSection({"application", "options", "log"}, true);
  EXPECT_TRUE(xml_->HasSection());
  xml_->SetValue("level", int32_t{6});
  xml_->ResetSection();
  // Without a section the same short path is looked up from the top of the document, where there
  // is no such element.
  EXPECT_EQ(Text(xml_->GetValue("level", kDefault)), "DEFAULT");
  EXPECT_EQ(Text(xml_->GetValue("application\\options\\log\\level", kDefault)), "6");
  xml_->SetSection(std::vector<std::string>{"application", "options", "log"});
  EXPECT_EQ(Text(xml_->GetValue("level", kDefault)), "6");
  // SetSection creates nothing. A path that is not there ends with no current section, not with
  // the one set before.
  xml_->SetSection("application\\options\\nothere");
  EXPECT_FALSE(xml_->HasSection());
  // OpenSection without making it current leaves the current section alone.
  xml_->OpenSection({"application", "options", "scan"}, false);
  EXPECT_FALSE(xml_->HasSection());
}

struct TValueCase {
  TXmlValue value;
  const char* text;
};

// XmlValueText is a free function, so these cases need neither a document nor a file.
class XmlValueTextTest : public ::testing::TestWithParam<TValueCase> {};

TEST_P(XmlValueTextTest, ValuesBecomeElementText) { EXPECT_EQ(XmlValueText(GetParam().value), GetParam().text); }

// The two int64_t cases lie beyond 32 bits, so a narrowing on the way would show: 1 << 40 would
// come out as 0. Quotes pass unchanged here, and the empty variant gives an empty text.
INSTANTIATE_TEST_SUITE_P(Values, XmlValueTextTest,
                         ::testing::Values(TValueCase{true, "true"}, TValueCase{false, "false"},
                                           TValueCase{int32_t{-42}, "-42"}, TValueCase{int32_t{0}, "0"},
                                           TValueCase{int64_t{1} << 40, "1099511627776"},
                                           TValueCase{int64_t{-9000000000LL}, "-9000000000"},
                                           TValueCase{std::string(" as is | \"x\" "), " as is | \"x\" "},
                                           TValueCase{std::monostate{}, ""}));

// The expected text is made by the system at run time, so the test holds under whatever locale the
// user has set.
TEST(XmlValueText, DateTimeIsWrittenAsTheUsersLocaleWritesIt) {
  BSTR b = nullptr;
  // 39828.5 is noon on 15 January 2009, counted in days from 30 December 1899.
  ASSERT_EQ(::VarBstrFromDate(39828.5, LOCALE_USER_DEFAULT, 0, &b), S_OK);
  char expected[128];
  ::WideCharToMultiByte(CP_ACP, 0, b, -1, expected, sizeof expected, nullptr, nullptr);
  ::SysFreeString(b);
  EXPECT_EQ(XmlValueText(TXmlDate{39828.5}), expected);
  // Beyond what the system writes as a date: the plain day count.
  EXPECT_EQ(XmlValueText(TXmlDate{1e7}), "10000000");
}

TEST_F(XmlFileTest, SaveWritesUtf8WithADeclarationThatSaysSo) {
  xml_->SetValue("application\\name", std::string("caf\xC3\xA9"));
  ASSERT_TRUE(xml_->Save());
  const std::string text = ReadAll(path_);
  // rfind with position 0 tries only the start of the text, so this asks whether the file begins
  // with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<name>caf\xC3\xA9</name>"), std::string::npos) << text;
  // Saving again replaces the file and keeps one declaration.
  ASSERT_TRUE(xml_->Save());
  EXPECT_EQ(Count(ReadAll(path_), "<?xml"), 1u);

  // A second object has to take the name from the file; xml_ would still have it in memory.
  TXMLFile again(name_);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(Text(again.GetValue("application\\name", kDefault)), "caf\xC3\xA9");
}

struct TEncodingCase {
  const char* label;
  std::string bytes;
};

class XmlEncodingTest : public XmlFileTest, public ::testing::WithParamInterface<TEncodingCase> {};

TEST_P(XmlEncodingTest, LoadAcceptsAnyDeclarationAndEncodingTheDomReads) {
  WriteAll(path_, GetParam().bytes);
  ASSERT_TRUE(xml_->Load()) << GetParam().label;
  EXPECT_EQ(Text(xml_->GetAttribute("application", "title", kDefault)), "tarnix pro");
  // The value comes back as UTF-8 whatever the file used: the same letter is E9 in windows-1252,
  // C3 A9 in UTF-8 and E9 00 in UTF-16.
  EXPECT_EQ(Text(xml_->GetValue("application\\options\\main\\lngfile", kDefault)), "caf\xC3\xA9.lng");
}

// Writes the little-endian byte order mark, then each byte with a zero high byte. That is right
// only where the byte equals the code point, as for ASCII and E9.
std::string Utf16(const std::string& ansi) {
  std::string out("\xFF\xFE", 2);
  for (unsigned char c : ansi) {
    out += static_cast<char>(c);
    out += '\0';
  }
  return out;
}

// The byte E9 before a dot is not valid UTF-8, so this loads only if the declaration is followed.
// The indentation puts blank text between the elements, which path lookup has to pass over.
const char kDoc1252[] =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<application title=\"tarnix pro\">\r\n"
    "  <options>\r\n    <main>\r\n      <lngfile>caf\xE9.lng</lngfile>\r\n    </main>\r\n  </options>\r\n"
    "</application>\r\n";
// Has no declaration, in which case XML takes the bytes as UTF-8.
const char kDocUtf8[] = "<application title=\"tarnix pro\"><options><main><lngfile>caf\xC3\xA9.lng</lngfile>"
                        "</main></options></application>";

INSTANTIATE_TEST_SUITE_P(
    Encodings, XmlEncodingTest,
    ::testing::Values(TEncodingCase{"windows-1252, indented", kDoc1252},
                      TEncodingCase{"UTF-8 without declaration", kDocUtf8},
                      TEncodingCase{"UTF-8 with a byte order mark", std::string("\xEF\xBB\xBF") + kDocUtf8},
                      TEncodingCase{"UTF-16 with a byte order mark",
                                    Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><application title=\"tarnix "
                                          "pro\"><options><main><lngfile>caf\xE9.lng</lngfile></main></options>"
                                          "</application>")}));

struct TBadFileCase {
  const char* label;
  const char* bytes;  // null: no file at all
};

class XmlBadFileTest : public XmlFileTest, public ::testing::WithParamInterface<TBadFileCase> {};

// Follows one object through a failed load, the refusal of reads and writes, and the way back
// through Clear.
TEST_P(XmlBadFileTest, FailedLoadLeavesTheDocumentInactiveUntilCleared) {
  if (GetParam().bytes) WriteAll(path_, GetParam().bytes);
  EXPECT_FALSE(xml_->Load());
  EXPECT_FALSE(xml_->Active());
  // If the read does not throw, FAIL ends the test; if it does, the exact message is checked as
  // well as the type.
  try {
    xml_->GetAttribute("application", "title", kDefault);
    FAIL() << "read of an inactive document";
  } catch (const EXmlError& e) {
    EXPECT_STREQ(e.what(), "No active document");
  }
  EXPECT_THROW(xml_->SetValue("application", std::string()), EXmlError);

  xml_->Clear();  // a new, empty and active document
  EXPECT_TRUE(xml_->Active());
  xml_->SetValue("application\\x", std::string("1"));
  ASSERT_TRUE(xml_->Save());
  // The save has replaced the bad file, so the load that failed above now succeeds.
  ASSERT_TRUE(xml_->Load());
  EXPECT_EQ(Text(xml_->GetValue("application\\x", kDefault)), "1");
}

INSTANTIATE_TEST_SUITE_P(BadFiles, XmlBadFileTest,
                         ::testing::Values(TBadFileCase{"missing", nullptr},
                                           TBadFileCase{"unclosed", "<application><options>"},
                                           TBadFileCase{"not XML", "title=tarnix pro\r\n"},
                                           TBadFileCase{"empty", ""}));

TEST_F(XmlFileTest, ClearEmptiesTheDocument) {
  xml_->SetValue("application\\options\\x", std::string("1"));
  // Makes a section current so that Clear has one to drop; a section that survived would point at
  // an element that is gone.
  xml_->OpenSection({"application", "options"}, true);
  xml_->Clear();
  EXPECT_FALSE(xml_->HasSection());  // the section went with the document's content
  EXPECT_EQ(Text(xml_->GetValue("application\\options\\x", kDefault)), "DEFAULT");
  // With no section left this name starts at the top, so it becomes the root element.
  xml_->SetValue("fresh", std::string("2"));
  ASSERT_TRUE(xml_->Save());
  const std::string text = ReadAll(path_);
  EXPECT_EQ(text.find("application"), std::string::npos);
  EXPECT_NE(text.find("<fresh>2</fresh>"), std::string::npos);
}

TEST_F(XmlFileTest, ExternalEntitiesAreNotFetched) {
  // The file really exists beside the document, so a parser that followed the reference would find
  // it and its text would show.
  WriteAll(ProgramFolder() + "xml_secret.txt", "SECRET");
  WriteAll(path_,
           "<?xml version=\"1.0\"?><!DOCTYPE application [<!ENTITY e SYSTEM \"xml_secret.txt\">]>"
           "<application><v>&e;</v></application>");
  // Both outcomes are accepted: the load may be refused, and then a read would throw, or it may
  // succeed without the other file's text.
  if (xml_->Load()) {
    EXPECT_EQ(Text(xml_->GetValue("application\\v", kDefault)).find("SECRET"), std::string::npos);
  }
  ::DeleteFileA((ProgramFolder() + "xml_secret.txt").c_str());
}

// COM is initialised per thread. The worker makes no COM call of its own, so the object must do it
// there, and it is used and destroyed on that same thread.
TEST(XmlFileCom, EachThreadInitialisesComForItself) {
  std::string result;
  std::thread worker([&] {
    TXMLFile xml("xml_thread.xml");
    xml.SetValue("a\\b", std::string("ok"));
    result = Text(xml.GetValue("a\\b", kDefault));
  });
  // result is shared without a lock, so it may be read only after the join.
  worker.join();
  EXPECT_EQ(result, "ok");
}

TEST(XmlFileCom, ThreadInAnotherApartmentGivesCoInitializeFailed) {
  std::string message;
  std::thread worker([&] {
    // The thread enters the multithreaded apartment first; a later request for a single-threaded
    // one then fails.
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // The exception has to be caught inside the worker, because one that leaves a thread function
    // ends the whole process.
    try {
      TXMLFile xml("xml_mta.xml");
    } catch (const EXmlError& e) {
      message = e.what();
    }
    ::CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(message, "CoInitialize failed!");
}

}  // namespace
