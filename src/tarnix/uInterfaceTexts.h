// The interface texts as data: which language key goes to which control, menu item, column or
// field of each window, the layout adjustments that follow the lengths of three texts, and
// the one operation that applies them all, for every window alike through its FindControl.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uForm.h"
#include "uLanguageTexts.h"
#include "uMenus.h"

namespace tnx {

class TComboBox;

enum class TTextTarget {
  Caption,    // the control's text
  EditLabel,  // the label part of a labelled edit
  Column,     // a column caption of a list view
  MenuItem,   // a menu item, by its name
  Field,      // a text the window keeps for later, through its setter
};

struct TTextRule {
  const char* key;
  const char* target;  // control, menu item or field name
  TTextTarget kind = TTextTarget::Caption;
  int column = 0;
};
using TTextRules = std::vector<TTextRule>;

// The main window: its captions in the order they are set (the same-named keys, then the keys
// shared by several controls or named otherwise), and its menu items.
const TTextRules& MainWindowTextRules();
// The main window's list columns: the report and the applications list.
const TTextRules& MainWindowColumnRules();
const TTextRules& AboutBoxTextRules();
const TTextRules& MessageWindowTextRules();
// The update dialog: its controls, list columns and the text fields it is handed.
const TTextRules& UpdateDialogTextRules();

// The log-level list's keys; entry index = trace level (0 to 6).
const std::vector<std::string>& LogLevelKeys();

// The automatic clean's lists: the schedule box (never, at logon, daily, weekly: the order of
// TScheduleKind) and the day box (Sunday first, as the setting counts the days).
const std::vector<std::string>& ScheduleKindKeys();
const std::vector<std::string>& ScheduleDayKeys();

// Where a window's texts go.
struct TTextWindow {
  TForm* form = nullptr;
  std::vector<TPopupMenu*> menus;
  std::function<void(const std::string& field, const std::string& text)> setField;
};

// Sets every rule's text on the window. Returns "key -> target" for each rule whose target the
// window does not have (none for a complete window).
std::vector<std::string> ApplyTextRules(const TTextRules& rules, const TTextFn& text, const TTextWindow& window);

// The three number boxes that follow their labels: each moved right after its label's text (in
// the window's font), and the unit label after it. Positions in device pixels; the gaps of the
// layout at 96 DPI are scaled.
void AdjustTextLayout(TForm& form);

// Refills the log-level list in the current language. The entry that was selected stays
// selected, so that a save after a language change keeps the level.
void FillLogLevels(TComboBox& box, const TTextFn& text);
// Refills a list from its keys in the current language, the selected entry kept.
void FillKeyedList(TComboBox& box, const std::vector<std::string>& keys, const TTextFn& text);

// The texts kept for the updater program's arguments.
struct TUpdaterTexts {
  std::string Caption, Close, Update, Restart;
};

// Every window whose texts follow the language.
struct TInterfaceWindows {
  TTextWindow main;
  TTextWindow about;
  TTextWindow message;
  TTextWindow updater;
  // The version of the current language, shown as "v" + it.
  std::function<std::string()> languageVersion;
  // The current-status caption of the running page, given its text (the window picks the key).
  std::function<void(const TTextFn& text)> currentStatus;
};

// Applies every interface text: the language version, the log levels, the main window's
// captions, the layout adjustments, the columns, the about box, the wait window, the update
// dialog, the current-status caption and the menu items. Returns the updater's texts; the
// rules whose target is missing are appended to `missing` when it is given.
TUpdaterTexts ApplyInterfaceTexts(const TInterfaceWindows& windows, const TTextFn& text,
                                  std::vector<std::string>* missing = nullptr);

}  // namespace tnx
