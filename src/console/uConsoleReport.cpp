// Text and JSON forms of a console run's result, written as they are produced.
#include "uConsoleReport.h"

#include <algorithm>

#include "uConsoleText.h"
#include "uJsonWriter.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uUtf8.h"

namespace tnx {

namespace {

// Turns a run's records and outcome into text or JSON and hands it to a TTextOut in pieces.
// TRunRecords comes first: it puts removed records back in their places, so an index means the
// same record in All and in Removed. ScanReport groups these records into sorted rows, which both
// writers use, while the totals come from TRunOutcome and not from adding up rows. The text goes
// through TPieces and the JSON through TJsonWriter; both writers return false once a piece has
// failed.
constexpr size_t kMinNameWidth = 40;
constexpr size_t kMaxNameWidth = 90;
constexpr int kCountWidth = 10;
constexpr int kSizeWidth = 14;

// What a text report is handed on in: whole lines, about this many bytes at a time.
constexpr size_t kPiece = 64 * 1024;

// Gathers text until it reaches 64 KiB. A piece ends only after a whole Add, so it can exceed that
// size. Add reports no failure: a last Flush is needed to send the remainder and to learn the
// result. The function behind out_ is held by reference and must outlive this object.
class TPieces {
 public:
  explicit TPieces(const TTextOut& out) : out_(out) {}
  void Add(const std::string& text) {
    text_ += text;
    if (text_.size() >= kPiece) Flush();
  }
  bool Flush() {
    // The call stands left of &&, so later pieces are still handed on after a failed one, while
    // ok_ stays false.
    if (!text_.empty()) ok_ = out_(text_) && ok_;
    text_.clear();
    return ok_;
  }

 private:
  const TTextOut& out_;
  std::string text_;
  bool ok_ = true;
};

// Widths count the columns a console gives the text, not the bytes of its UTF-8 form.
std::string Line(size_t nameWidth, const std::string& name, const std::string& count, const std::string& size) {
  std::string line = name;
  const size_t cols = Utf8Columns(line);
  // A name wider than the column is not cut but pushes the figures to the right. With a width of
  // 40, a shorter name gives 40 + 10 + 14 = 64 columns.
  if (cols < nameWidth) line.append(nameWidth - cols, ' ');
  return line + StrFormat("%*s%*s\n", kCountWidth, count.c_str(), kSizeWidth, size.c_str());
}

const char kItemIndent[] = "    ";

// The name column is as wide as its longest text, within limits.
size_t NameWidth(const TReport& report, bool list) {
  size_t width = kMinNameWidth;
  for (const TReportRow& row : report.Rows) {
    // The 2 keeps a gap before the count column: a category of 50 columns asks for 52, one of 20
    // leaves the minimum of 40.
    width = std::max(width, Utf8Columns(CategoryText(row, REPORT_COL_NAME)) + 2);
    if (!list) continue;
    for (uint32_t item : row.Items) {
      // At the limit no further item can change the result, so its text is not built.
      if (width >= kMaxNameWidth) break;
      width = std::max(width, sizeof kItemIndent - 1 + Utf8Columns(report.ItemText(item, REPORT_COL_NAME)) + 2);
    }
  }
  return std::min(width, kMaxNameWidth);
}

void AppendRows(TPieces& text, const TReport& report, bool list, size_t width) {
  text.Add(Line(width, "Category", "Count", "Size"));
  for (const TReportRow& row : report.Rows) {
    text.Add(Line(width, CategoryText(row, REPORT_COL_NAME), CategoryText(row, REPORT_COL_COUNT),
                  CategoryText(row, REPORT_COL_SIZE)));
    if (!list) continue;
    for (uint32_t item : row.Items)
      text.Add(Line(width, kItemIndent + report.ItemText(item, REPORT_COL_NAME), report.ItemText(item, REPORT_COL_COUNT),
                    report.ItemText(item, REPORT_COL_SIZE)));
  }
}

// What an object is called where no row shows it: its path, or the name of a non-file object.
std::string ObjectText(const TFileRec& r) { return r.Path.empty() ? r.Name.str() : r.Path; }

}  // namespace

TRunRecords::TRunRecords(const TFileRecList& list) : list_(list) {
  if (!list.HoldsRemoved()) return;
  merged_.reserve(list.Count());
  // Where the list's slot is null, the record kept aside takes its place. A slot with neither
  // stays null, so loops over All have to test for it.
  for (size_t i = 0; i < list.Count(); ++i) merged_.push_back(list[i] ? list[i] : list.Removed(i));
}

TReport ScanReport(const TRunRecords& records, const TReportSettings& settings) {
  TReport report;
  report.Build(records.All(), settings);
  report.Sort(REPORT_COL_SIZE, true);
  return report;
}

bool WriteReportText(const TRunOutcome& o, const TRunRecords& records, const TReportSettings& settings, bool list,
                     const TTextOut& out) {
  TPieces text(out);
  size_t width = kMinNameWidth;
  {
    const TReport found = ScanReport(records, settings);
    // Used for the Removed table and both totals too, so that all figures line up.
    width = NameWidth(found, list);
    AppendRows(text, found, list, width);
  }
  text.Add(Line(width, "Found", StrFormat("%lld", static_cast<long long>(o.FoundCount)), misc::FormatSize(o.FoundSize)));

  if (o.Cleaned) {
    const std::vector<TFileRec*>& all = records.All();
    std::vector<TFileRec*> removed;
    std::vector<const TFileRec*> failed;
    size_t unchecked = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (!all[i]) continue;
      // The removed test comes first, as a removed record may be checked as well. A record that is
      // still in the list and checked was not removed; an unchecked one is only counted.
      if (records.Removed(i)) removed.push_back(all[i]);
      else if (all[i]->Checked) failed.push_back(all[i]);
      else ++unchecked;
    }
    {
      TReport gone;
      gone.Build(removed, settings);
      gone.Sort(REPORT_COL_SIZE, true);
      text.Add("\nRemoved:\n");
      AppendRows(text, gone, list, width);
    }
    text.Add(Line(width, "Removed", StrFormat("%lld", static_cast<long long>(o.RemovedCount)),
                  misc::FormatSize(o.RemovedSize)));
    if (!failed.empty()) {
      text.Add(StrFormat("\nNot removed (%u, see the trace log):\n", static_cast<unsigned>(failed.size())));
      for (const TFileRec* r : failed) text.Add("    " + ObjectText(*r) + "\n");
    }
    if (unchecked) text.Add(StrFormat("\nLeft unchecked: %u objects\n", static_cast<unsigned>(unchecked)));
  } else if (o.Clean && !o.Aborted && !o.Failed && records.All().empty()) {
    text.Add("\nNothing to clean.\n");
  }

  // Tested before Aborted, so a run with both flags reports the failure.
  if (o.Failed && !o.Error.empty())
    text.Add("\nThe engine failed (" + o.Error + "): the figures are those reached until then (see the trace log).\n");
  else if (o.Failed) text.Add("\nThe engine failed: the figures are those reached until then (see the trace log).\n");
  else if (o.Aborted) text.Add("\nStopped: the figures are those reached until the stop.\n");
  return text.Flush();
}

bool WriteReportJson(const TRunOutcome& o, const TRunRecords& records, const TReportSettings& settings,
                     const TTextOut& out) {
  TJsonWriter w(out);
  w.BeginObject();
  w.Key("operation").String(o.Clean ? "clean" : "scan");
  w.Key("aborted").Bool(o.Aborted);
  w.Key("failed").Bool(o.Failed);
  w.Key("error").String(o.Error);
  w.Key("config").BeginObject();
  w.Key("state").String(o.Config.StateName());
  w.Key("file").String(o.Config.File);
  w.Key("kept").String(o.Config.KeptAs);
  w.Key("problem").String(o.Config.Problem);
  w.Key("wrongKeys").BeginArray();
  for (const std::string& k : o.Config.WrongKeys) w.String(k);
  w.EndArray();
  w.EndObject();
  w.Key("found").BeginObject().Key("count").Int(o.FoundCount).Key("size").Int(o.FoundSize).EndObject();
  w.Key("removed").BeginObject().Key("count").Int(o.RemovedCount).Key("size").Int(o.RemovedSize).EndObject();
  w.Key("rows").BeginArray();
  // The temporary report lives until the loop ends, because the loop binds to a member of it
  // directly. Reaching Rows through a function that returns a reference would lose that.
  for (const TReportRow& row : ScanReport(records, settings).Rows) {
    w.BeginObject();
    w.Key("text").String(row.Display);
    w.Key("type").Int(row.RowType);
    w.Key("count").Int(row.Count);
    w.Key("size").Int(row.Size);
    w.EndObject();
  }
  w.EndArray();
  w.Key("objects").BeginArray();
  const std::vector<TFileRec*>& all = records.All();
  for (size_t i = 0; i < all.size(); ++i) {
    const TFileRec* r = all[i];
    if (!r) continue;
    w.BeginObject();
    w.Key("type").Int(r->Type);
    w.Key("path").String(r->Path);
    w.Key("name").String(r->Name);
    w.Key("count").Int(EffectiveCount(r->Count));
    w.Key("size").Int(r->Size);
    w.Key("checked").Bool(r->Checked);
    w.Key("removed").Bool(records.Removed(i));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  // Finish hands on the last piece; the closing newline follows only if all pieces were written.
  return w.Finish() && out("\n");
}

}  // namespace tnx
