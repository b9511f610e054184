// Text and JSON forms of a console run's result.
#include "uConsoleReport.h"

#include <algorithm>

#include "uConsoleText.h"
#include "uJsonWriter.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uUtf8.h"

namespace tnx {

namespace {

constexpr size_t kMinNameWidth = 40;
constexpr size_t kMaxNameWidth = 90;
constexpr int kCountWidth = 10;
constexpr int kSizeWidth = 14;

// Widths count the columns a console gives the text, not the bytes of its UTF-8 form.
std::string Line(size_t nameWidth, const std::string& name, const std::string& count, const std::string& size) {
  std::string line = name;
  const size_t cols = Utf8Columns(line);
  if (cols < nameWidth) line.append(nameWidth - cols, ' ');
  return line + StrFormat("%*s%*s\n", kCountWidth, count.c_str(), kSizeWidth, size.c_str());
}

const char kItemIndent[] = "    ";

// The name column is as wide as its longest text, within limits.
size_t NameWidth(const TReport& report, bool list) {
  size_t width = kMinNameWidth;
  for (const TReportRow& row : report.Rows) {
    width = std::max(width, Utf8Columns(CellText(row, REPORT_COL_NAME)) + 2);
    if (!list) continue;
    for (const TReportRow& item : row.Items)
      width = std::max(width, sizeof kItemIndent - 1 + Utf8Columns(CellText(item, REPORT_COL_NAME)) + 2);
  }
  return std::min(width, kMaxNameWidth);
}

void AppendRows(std::string& text, const TReport& report, bool list, size_t width) {
  text += Line(width, "Category", "Count", "Size");
  for (const TReportRow& row : report.Rows) {
    text += Line(width, CellText(row, REPORT_COL_NAME), CellText(row, REPORT_COL_COUNT),
                 CellText(row, REPORT_COL_SIZE));
    if (!list) continue;
    for (const TReportRow& item : row.Items)
      text += Line(width, kItemIndent + CellText(item, REPORT_COL_NAME), CellText(item, REPORT_COL_COUNT),
                   CellText(item, REPORT_COL_SIZE));
  }
}

// The report's rows may point at records to check them; these reports only read the copies.
TFileRec* Row(const TFileRec& r) { return const_cast<TFileRec*>(&r); }

std::vector<TFileRec*> AllRecords(const TRunOutcome& o) {
  std::vector<TFileRec*> recs;
  for (const TFileRec& r : o.Objects) recs.push_back(Row(r));
  return recs;
}

// What an object is called where no row shows it: its path, or the name of a non-file object.
std::string ObjectText(const TFileRec& r) { return r.Path.empty() ? r.Name : r.Path; }

}  // namespace

TReport ScanReport(const TRunOutcome& outcome, const TReportSettings& settings) {
  TReport report;
  report.Build(AllRecords(outcome), settings);
  report.Sort(REPORT_COL_SIZE, true);
  return report;
}

std::string ReportText(const TRunOutcome& o, const TReportSettings& settings, bool list) {
  std::string text;
  const TReport found = ScanReport(o, settings);
  const size_t width = NameWidth(found, list);
  AppendRows(text, found, list, width);
  text += Line(width, "Found", StrFormat("%lld", static_cast<long long>(o.FoundCount)), misc::FormatSize(o.FoundSize));

  if (o.Cleaned) {
    std::vector<TFileRec*> removed;
    std::vector<const TFileRec*> failed;
    size_t unchecked = 0;
    for (size_t i = 0; i < o.Objects.size(); ++i) {
      if (o.Removed[i]) removed.push_back(Row(o.Objects[i]));
      else if (o.Objects[i].Checked) failed.push_back(&o.Objects[i]);
      else ++unchecked;
    }
    TReport gone;
    gone.Build(removed, settings);
    gone.Sort(REPORT_COL_SIZE, true);
    text += "\nRemoved:\n";
    AppendRows(text, gone, list, width);
    text += Line(width, "Removed", StrFormat("%lld", static_cast<long long>(o.RemovedCount)), misc::FormatSize(o.RemovedSize));
    if (!failed.empty()) {
      text += StrFormat("\nNot removed (%u, see the trace log):\n", static_cast<unsigned>(failed.size()));
      for (const TFileRec* r : failed) text += "    " + ObjectText(*r) + "\n";
    }
    if (unchecked) text += StrFormat("\nLeft unchecked: %u objects\n", static_cast<unsigned>(unchecked));
  } else if (o.Clean && !o.Aborted && !o.Failed && o.Objects.empty()) {
    text += "\nNothing to clean.\n";
  }

  if (o.Failed && !o.Error.empty())
    text += "\nThe engine failed (" + o.Error + "): the figures are those reached until then (see the trace log).\n";
  else if (o.Failed) text += "\nThe engine failed: the figures are those reached until then (see the trace log).\n";
  else if (o.Aborted) text += "\nStopped: the figures are those reached until the stop.\n";
  return text;
}

std::string ReportJson(const TRunOutcome& o, const TReportSettings& settings) {
  TJsonWriter w;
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
  for (const TReportRow& row : ScanReport(o, settings).Rows) {
    w.BeginObject();
    w.Key("text").String(row.Display);
    w.Key("type").Int(row.RowType);
    w.Key("count").Int(row.Count);
    w.Key("size").Int(row.Size);
    w.EndObject();
  }
  w.EndArray();
  w.Key("objects").BeginArray();
  for (size_t i = 0; i < o.Objects.size(); ++i) {
    const TFileRec& r = o.Objects[i];
    w.BeginObject();
    w.Key("type").Int(r.Type);
    w.Key("path").String(r.Path);
    w.Key("name").String(r.Name);
    w.Key("count").Int(EffectiveCount(r.Count));
    w.Key("size").Int(r.Size);
    w.Key("checked").Bool(r.Checked);
    w.Key("removed").Bool(o.Removed[i]);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Text() + "\n";
}

}  // namespace tnx
