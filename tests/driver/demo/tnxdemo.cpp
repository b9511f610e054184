// tnxdemo: a windowed program that shows every control of the window layer in each of its
// states, for the end-to-end test that drives it and for a person who looks at its screenshots.
#include <windows.h>

#include <string>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "MarqueeBar.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uForm.h"
#include "uImageList.h"
#include "uListView.h"
#include "uMenus.h"
#include "uPanels.h"
#include "uStdControls.h"
#include "uTimer.h"

namespace tnx {
namespace {

// A square picture drawn here: the demo needs no picture library.
void AddSquare(TImageList& list, COLORREF fill, COLORREF mark, bool ring) {
  // The size comes from the list, so one routine serves the 32 and the 16 pixel lists. With 32 the
  // check mark runs (8,16), (15,24), (25,8); with 16 it runs (4,8), (7,12), (13,4).
  const int w = list.ImageWidth(), h = list.ImageHeight();
  TBufferCanvas c(w, h);
  // The whole canvas is filled first, because the ellipse and the rounded corners leave pixels
  // uncovered that would otherwise have no defined colour.
  TBrush key(::CreateSolidBrush(RGB(255, 0, 255)));
  const RECT all{0, 0, w, h};
  ::FillRect(c.DC(), &all, key.Get());
  TBrush b(::CreateSolidBrush(fill));
  TPen p(::CreatePen(PS_SOLID, 2, mark));
  {
    // The inner block ends both selections before the bitmap is copied below.
    TSelect sb(c.DC(), b.Get());
    TSelect sp(c.DC(), p.Get());
    if (ring)
      ::Ellipse(c.DC(), 2, 2, w - 2, h - 2);
    else
      ::RoundRect(c.DC(), 2, 2, w - 2, h - 2, 8, 8);
    ::MoveToEx(c.DC(), w / 4, h / 2, nullptr);
    ::LineTo(c.DC(), w / 2 - 1, h * 3 / 4);
    ::LineTo(c.DC(), w * 3 / 4 + 1, h / 4);
  }
  // GDI lets a bitmap be selected into only one DC at a time, and this one is the canvas's drawing
  // surface, so the list is given a separate copy. Zero width and height keep the original size.
  TBitmap copy(static_cast<HBITMAP>(::CopyImage(c.Bitmap(), IMAGE_BITMAP, 0, 0, 0)));
  list.Add(copy.Get());
}

// The window behind the "Dialog..." button. It is built once by Make and then shown again for each
// click, so whatever the user typed stays in eDialogText until the caller clears it.
class TDemoDialog : public TForm {
 public:
  TLabel lbDialogText;
  TEdit eDialogText;
  TButton btnDlgOK, btnDlgCancel;
  bool Make(HWND owner) {
    if (!CreateForm(owner, "Demo dialog", 300, 100)) return false;
    // These results are what ShowModal's caller sees: the main form compares with mrOk and treats
    // everything else as cancelled.
    btnDlgOK.SetModalResult(mrOk);
    btnDlgCancel.SetModalResult(mrCancel);
    // A row gives control, parent, left, top, width, height, name and text. The result is kept and
    // returned last, so both button roles are set even when Build reports failure.
    const bool ok = Build({
        {&lbDialogText, nullptr, 12, 16, 60, 16, "lbDialogText", "&Text:"},
        {&eDialogText, nullptr, 76, 12, 210, 22, "eDialogText", ""},
        {&btnDlgOK, nullptr, 130, 64, 75, 25, "btnDlgOK", "OK"},
        {&btnDlgCancel, nullptr, 211, 64, 75, 25, "btnDlgCancel", "Cancel"},
    });
    SetDefaultButton(&btnDlgOK);
    SetCancelButton(&btnDlgCancel);
    return ok;
  }
};

// The main window. Its handlers are lambdas that capture this, so the object must stay at one
// address for as long as messages are handled; wWinMain keeps it in a local variable around the
// whole message loop.
class TDemoForm : public TForm {
 public:
  // Top bar.
  TImageButton bbControls, bbGallery, bbScroll, bbHelp, sDrop;
  // The three pages share one rectangle on the form, and ShowPage keeps one of them visible.
  TPanel pControls, pGallery, pScroll;
  // Standard controls page.
  TLabel lbName, lbChoice, lbFolders, lbApps, lbDays, lbStatus, lbTicks, lbHover;
  TEdit eName;
  TCheckBox cbNative;
  TComboBox cbxChoice;
  TListBox lbxFolders;
  TButton bbAdd, bbRemove, bbAnimate, bbMessage, bbSave, bbFolder, bbModal;
  TListView lvApps;
  TSpinEdit seDays;
  TMarqueeBar mbMain;
  // Owner-drawn gallery page.
  TGroupBoxEx gbCustom, gbVistaGradient, gbNormal, gbVista, gbXP;
  // A different class with the same short name: its style and gradient constants come from
  // namespace updater and do not mix with those of the five boxes above.
  updater::TGroupBoxEx gbUpdater;
  TCheckBoxEx cbInCustom, cbInVistaGradient, cbInNormal, cbInVista, cbInXP;
  TCheckBoxEx cbStyle[7], cbGrayed, cbDisabledOn, cbDisabledOff, cbLeftText;
  TLabelEx lbRuleLeft, lbRuleCenter, lbRuleRight;
  TImageEx imgPicture;
  TButton bbNextImage;
  TLabel lbImageIndex;
  TMarqueeBar mbThemed, mbClassic;
  // Scroll box page.
  TScrollBox sbOptions;
  TLabel lbScrollPos;
  TLabelEx lbSection[3];
  // Three sections of four options; option k of section s has index s * 4 + k.
  TCheckBoxEx cbOption[12];

  TImageList ilButtons{32, 32}, ilHelp{32, 32}, ilRows{16, 16}, ilPictures{32, 32};
  TPopupMenu pmDemo;
  TTimer tTicks{250};
  TDemoDialog dialog;
  // Never reset: after a stop and a new start the count goes on from where it was.
  int ticks = 0;

  bool Make();

 private:
  void ShowPage(TPanel& page);
  void Status(const std::string& s) { lbStatus.SetText(s); }
};

// Creates the window, fills the image lists, builds all controls from one layout table, and only
// then attaches handlers and initial states. Returns false when the window, the controls or the
// dialog cannot be made; the caller must then not show the form.
bool TDemoForm::Make() {
  TFormStyle st;
  st.minimizeBox = true;
  if (!CreateForm(nullptr, "Tarnix controls demo", 640, 470, st)) return false;
  SetMainForm(true);
  AddSquare(ilButtons, RGB(0x31, 0x6A, 0xC5), RGB(255, 255, 255), false);
  AddSquare(ilButtons, RGB(0x5A, 0x96, 0xF0), RGB(255, 255, 0), false);
  AddSquare(ilHelp, RGB(0x20, 0xA0, 0x40), RGB(255, 255, 255), true);
  AddSquare(ilHelp, RGB(0x40, 0xD0, 0x60), RGB(255, 255, 0), true);
  // One picture for each row of lvApps: row i is given image i further down, so a fifth
  // application needs a fifth colour.
  for (COLORREF c : {RGB(200, 0, 0), RGB(0, 160, 0), RGB(230, 180, 0), RGB(0, 100, 220)}) AddSquare(ilRows, c, RGB(255, 255, 255), false);
  for (COLORREF c : {RGB(200, 60, 60), RGB(60, 160, 60), RGB(60, 60, 200)}) AddSquare(ilPictures, c, RGB(255, 255, 255), true);
  lvApps.SetCheckBoxes(true);
  lvApps.SetGridLines(true);
  mbThemed.SetDefaultStyled(true);

  // Parents stand before their children: the panels first, a group box before the check box inside
  // it. Child coordinates count from the parent's corner. On the top bar and the controls page
  // together each access letter after & is used once, so a new caption there needs a free letter.
  TLayout layout = {
      {&bbControls, nullptr, 8, 6, 106, 41, "bbControls", "&Controls"},
      {&bbGallery, nullptr, 118, 6, 106, 41, "bbGallery", "&Gallery"},
      {&bbScroll, nullptr, 228, 6, 106, 41, "bbScroll", "Sc&roll box"},
      {&bbHelp, nullptr, 574, 6, 42, 41, "bbHelp", ""},
      {&sDrop, nullptr, 616, 6, 16, 41, "sDrop", ""},
      {&pControls, nullptr, 8, 54, 624, 408, "pControls"},
      {&pGallery, nullptr, 8, 54, 624, 408, "pGallery"},
      {&pScroll, nullptr, 8, 54, 624, 408, "pScroll"},

      {&lbName, &pControls, 8, 12, 70, 16, "lbName", "&Name:"},
      {&eName, &pControls, 84, 8, 200, 22, "eName", "Tarnix"},
      {&cbNative, &pControls, 300, 9, 200, 20, "cbNative", "Native chec&k box"},
      {&lbChoice, &pControls, 8, 42, 70, 16, "lbChoice", "C&hoice:"},
      {&cbxChoice, &pControls, 84, 38, 200, 22, "cbxChoice"},
      {&lbDays, &pControls, 300, 42, 70, 16, "lbDays", "&Days:"},
      {&seDays, &pControls, 370, 38, 60, 22, "seDays", "14"},
      {&lbFolders, &pControls, 8, 72, 200, 16, "lbFolders", "Folders:"},
      {&lbxFolders, &pControls, 8, 90, 276, 90, "lbxFolders"},
      {&bbAdd, &pControls, 8, 186, 75, 25, "bbAdd", "&Add"},
      {&bbRemove, &pControls, 89, 186, 75, 25, "bbRemove", "Re&move"},
      {&lbApps, &pControls, 300, 72, 200, 16, "lbApps", "Applications:"},
      {&lvApps, &pControls, 300, 90, 316, 121, "lvApps"},
      {&mbMain, &pControls, 8, 226, 276, 17, "mbMain"},
      {&bbAnimate, &pControls, 300, 222, 75, 25, "bbAnimate", "&Start"},
      {&lbTicks, &pControls, 384, 227, 200, 16, "lbTicks", "Timer: 0"},
      {&bbMessage, &pControls, 8, 262, 110, 25, "bbMessage", "Message &box"},
      {&bbSave, &pControls, 124, 262, 110, 25, "bbSave", "Sa&ve file..."},
      {&bbFolder, &pControls, 240, 262, 110, 25, "bbFolder", "&Folder..."},
      {&bbModal, &pControls, 356, 262, 110, 25, "bbModal", "D&ialog..."},
      {&lbStatus, &pControls, 8, 380, 400, 16, "lbStatus", "Ready"},
      {&lbHover, &pControls, 416, 380, 200, 16, "lbHover", ""},

      {&gbCustom, &pGallery, 8, 8, 196, 84, "gbCustom", "Gradient custom"},
      {&gbVistaGradient, &pGallery, 212, 8, 196, 84, "gbVistaGradient", "Gradient Vista"},
      {&gbNormal, &pGallery, 416, 8, 200, 84, "gbNormal", "Normal"},
      {&gbVista, &pGallery, 8, 100, 196, 84, "gbVista", "Vista"},
      {&gbXP, &pGallery, 212, 100, 196, 84, "gbXP", "XP"},
      {&gbUpdater, &pGallery, 416, 100, 200, 84, "gbUpdater", "Updater form"},
      {&cbInCustom, &gbCustom, 10, 40, 150, 17, "cbInCustom", "Inside a group"},
      {&cbInVistaGradient, &gbVistaGradient, 10, 40, 150, 17, "cbInVistaGradient", "Inside a group"},
      {&cbInNormal, &gbNormal, 10, 40, 150, 17, "cbInNormal", "Inside a group"},
      {&cbInVista, &gbVista, 10, 40, 150, 17, "cbInVista", "Inside a group"},
      {&cbInXP, &gbXP, 10, 40, 150, 17, "cbInXP", "Inside a group"},
      {&lbRuleLeft, &pGallery, 8, 192, 608, 17, "lbRuleLeft", "Left rule"},
      {&lbRuleCenter, &pGallery, 8, 212, 608, 17, "lbRuleCenter", "Centre rule"},
      {&lbRuleRight, &pGallery, 8, 232, 608, 17, "lbRuleRight", "Right rule"},
      {&cbGrayed, &pGallery, 8, 364, 97, 17, "cbGrayed", "&Grayed"},
      {&cbDisabledOn, &pGallery, 120, 364, 97, 17, "cbDisabledOn", "Disabled on"},
      {&cbDisabledOff, &pGallery, 232, 364, 97, 17, "cbDisabledOff", "Disabled off"},
      {&cbLeftText, &pGallery, 344, 364, 97, 17, "cbLeftText", "Text left"},
      {&imgPicture, &pGallery, 470, 256, 48, 48, "imgPicture"},
      {&bbNextImage, &pGallery, 530, 258, 86, 25, "bbNextImage", "Ne&xt image"},
      {&lbImageIndex, &pGallery, 530, 288, 86, 16, "lbImageIndex", "Index 0"},
      {&mbThemed, &pGallery, 470, 312, 145, 17, "mbThemed"},
      {&mbClassic, &pGallery, 470, 336, 145, 17, "mbClassic"},

      {&sbOptions, &pScroll, 8, 8, 608, 360, "sbOptions"},
      {&lbScrollPos, &pScroll, 8, 380, 300, 16, "lbScrollPos", "Position: 0"},
  };
  // styleNames, styleKeys and cstyles further down are parallel arrays indexed like cbStyle; a
  // change of order in one must be made in all, or a caption will name the wrong style.
  static const char* const styleNames[] = {"Advance", "Cross", "Flat", "Normal", "Tick", "Vista", "XP"};
  static const char* const styleKeys[] = {"cbStyleAdvance", "cbStyleCross", "cbStyleFlat", "cbStyleNormal",
                                          "cbStyleTick", "cbStyleVista", "cbStyleXP"};
  // Four boxes to a row, 112 apart, rows 24 apart. Index 5 falls in column 1 of row 1, at x = 8 +
  // 112 = 120 and y = 262 + 24 = 286.
  for (int i = 0; i < 7; ++i)
    layout.push_back({&cbStyle[i], &pGallery, 8 + (i % 4) * 112, 262 + (i / 4) * 24, 100, 17, styleKeys[i], styleNames[i]});
  static const char* const sections[] = {"User traces", "Windows", "System"};
  static const char* const sectionKeys[] = {"lbSection1", "lbSection2", "lbSection3"};
  for (int s = 0; s < 3; ++s) {
    layout.push_back({&lbSection[s], &sbOptions, 8, 8 + s * 360, 560, 17, sectionKeys[s], sections[s]});
    for (int k = 0; k < 4; ++k) {
      // The rows are given c_str() pointers and Build runs after the loops, so the strings must
      // outlive the iteration. Static storage with a slot for each option keeps every pointer
      // valid and distinct.
      static std::string names[12], texts[12];
      // For s = 2 and k = 3, n is 11: the control is cbOption12, its text "Option 12 of the System
      // section", its top 36 + 720 + 240 = 996.
      const int n = s * 4 + k;
      names[n] = "cbOption" + std::to_string(n + 1);
      texts[n] = "Option " + std::to_string(n + 1) + " of the " + sections[s] + " section";
      layout.push_back({&cbOption[n], &sbOptions, 24, 36 + s * 360 + k * 80, 300, 17, names[n].c_str(), texts[n].c_str()});
    }
  }
  if (!Build(layout)) return false;

  // Top bar.
  for (TImageButton* b : {&bbControls, &bbGallery, &bbScroll}) b->SetImages(&ilButtons);
  bbHelp.SetImages(&ilHelp);
  sDrop.SetDropDownArrow(true);
  bbControls.OnClick = [this] { ShowPage(pControls); };
  bbGallery.OnClick = [this] { ShowPage(pGallery); };
  // The box goes back to the top on each visit, so the page opens at the same place however far it
  // was scrolled before.
  bbScroll.OnClick = [this] {
    ShowPage(pScroll);
    sbOptions.ScrollTo(0);
  };
  pmDemo.Add("pmHelp", "Help", nullptr);
  pmDemo.SetEnabled(pmDemo.IdOf("pmHelp"), false);
  pmDemo.AddSeparator();
  // The menu clicks the button instead of repeating its work, so both run one handler. That
  // handler is assigned later in this method, which is fine because it is looked up only when the
  // item is chosen.
  pmDemo.Add("pmMessage", "&Message box", [this] { bbMessage.Click(); });
  pmDemo.Add("pmModal", "&Dialog...", [this] { bbModal.Click(); });
  pmDemo.AddSeparator();
  pmDemo.Add("pmExit", "E&xit", [this] { Close(); });
  // Both buttons anchor the menu to bbHelp, so it opens in the same place whichever was pressed.
  sDrop.OnClick = [this] { pmDemo.PopupBelow(bbHelp.Handle()); };
  bbHelp.OnClick = [this] { pmDemo.PopupBelow(bbHelp.Handle()); };
  bbControls.OnMouseEnterEvent = [this] { lbHover.SetText("Hover: Controls"); };
  bbControls.OnMouseLeaveEvent = [this] { lbHover.SetText("Left: Controls"); };

  // Standard controls.
  for (const char* s : {"Default scan", "Fast scan", "Full scan", "Internet scan"}) cbxChoice.Add(s);
  // The first choice is selected before OnChange is attached, so it cannot overwrite the "Ready"
  // status. The list's check marks, the day range and the options follow the same order.
  cbxChoice.SetItemIndex(0);
  cbxChoice.OnChange = [this] { Status("Choice: " + cbxChoice.Item(cbxChoice.ItemIndex())); };
  for (const char* s : {"C:\\Temp\\", "C:\\Windows\\Temp\\", "D:\\Downloads\\"}) lbxFolders.Add(s);
  bbRemove.SetEnabled(false);
  lbxFolders.OnChange = [this] { bbRemove.SetEnabled(lbxFolders.ItemIndex() >= 0); };
  bbAdd.OnClick = [this] {
    // The number is the count plus one: with the three initial folders the first addition is
    // "E:\New folder 4\". After a removal a number can come up again.
    lbxFolders.Add("E:\\New folder " + std::to_string(lbxFolders.Count() + 1) + "\\");
    Status("Folders: " + std::to_string(lbxFolders.Count()));
  };
  bbRemove.OnClick = [this] {
    const int i = lbxFolders.ItemIndex();
    if (i >= 0) lbxFolders.Delete(i);
    // A Win32 list box sends no selection change when code deletes a row, so the button is
    // disabled here and not left to OnChange.
    bbRemove.SetEnabled(false);
    Status("Folders: " + std::to_string(lbxFolders.Count()));
  };
  lvApps.AddColumn({"Name", 220});
  lvApps.AddColumn({"Version", 70, LVCFMT_RIGHT});
  lvApps.SetSmallImages(&ilRows);
  static const char* const apps[][2] = {{"Firefox", "1.2"}, {"Opera", "1.0"}, {"Java cache", "2.1"}, {"Media player", "1.4"}};
  for (int i = 0; i < 4; ++i) {
    const int row = lvApps.AddItem(apps[i][0]);
    lvApps.SetItemText(row, 1, apps[i][1]);
    lvApps.SetItemImage(row, i);
  }
  lvApps.SetChecked(0, true);
  lvApps.OnItemChecked = [this](int row) {
    Status("lvApps: row " + std::to_string(row) + (lvApps.Checked(row) ? " checked" : " unchecked"));
  };
  seDays.SetRange(7, 60);
  seDays.OnChange = [this] { Status("Days: " + std::to_string(seDays.Value())); };
  eName.OnChange = [this] { Status("Name: " + eName.Text()); };
  cbNative.OnChange = [this] { Status(std::string("Native: ") + (cbNative.Checked() ? "checked" : "unchecked")); };
  tTicks.OnTimer = [this] { lbTicks.SetText("Timer: " + std::to_string(++ticks)); };
  bbAnimate.OnClick = [this] {
    // The bar's own state decides, and the timer and the caption follow it, so the three change
    // together.
    const bool on = !mbMain.Active();
    mbMain.SetActive(on);
    tTicks.SetEnabled(on);
    bbAnimate.SetText(on ? "&Stop" : "&Start");
  };
  bbMessage.OnClick = [this] {
    // With these buttons Windows returns 1 for OK and 2 for Cancel, and the status shows that
    // number.
    const int r = MessageBoxUtf8(Handle(), "This is the demo's message box.", "Tarnix demo", MB_OKCANCEL | MB_ICONINFORMATION);
    Status("Message box: " + std::to_string(r));
  };
  bbSave.OnClick = [this] {
    TSaveDialogOptions o;
    o.title = "Save the list";
    o.fileName = "tnxpro_log_2024010112.txt";
    std::string path;
    // path is read only when the call reports success.
    Status(SaveFileDialog(Handle(), o, path) ? "Saved: " + path : "Save cancelled");
  };
  bbFolder.OnClick = [this] {
    std::string folder;
    Status(BrowseForFolder(Handle(), "Add a folder to scan", folder) ? "Folder: " + folder : "Folder cancelled");
  };
  bbModal.OnClick = [this] {
    // The same dialog object is used each time, so the text of the last showing is cleared first.
    // It is also centred anew, since the form may have been moved.
    dialog.eDialogText.SetText("");
    dialog.CenterOn(Handle());
    const int r = dialog.ShowModal();
    Status(std::string("Dialog: ") + (r == mrOk ? "OK, " + dialog.eDialogText.Text() : "cancelled"));
  };

  // Gallery.
  const TGroupBoxExStyle styles[] = {gbsGradientCustom, gbsGradientVista, gbsNormal, gbsVista, gbsXP};
  TGroupBoxEx* groups[] = {&gbCustom, &gbVistaGradient, &gbNormal, &gbVista, &gbXP};
  for (int i = 0; i < 5; ++i) {
    groups[i]->SetStyle(styles[i]);
    groups[i]->SetBorderColor(RGB(0xA0, 0xA0, 0x96));
    // Index 3 is gbVista, which gets a blue caption; the other four share a light grey one.
    groups[i]->SetCaptionColor(i == 3 ? RGB(0x9C, 0xB9, 0xE0) : RGB(0xE8, 0xE7, 0xE3));
    groups[i]->SetCaptionHeight(22);
    groups[i]->SetColor(RGB(0xFA, 0xFA, 0xF8));
  }
  gbUpdater.SetStyle(updater::gbsCustom);
  gbUpdater.SetCaptionGradient(updater::cgVertical);
  gbUpdater.SetCaptionColor(RGB(0xB8, 0xCC, 0xE8));
  gbUpdater.SetColor(clWhite);
  gbUpdater.SetCaptionHeight(22);
  cbInCustom.SetChecked(true);
  cbInVista.SetStyle(cbsVista);
  cbInXP.SetStyle(cbsXp);
  cbInXP.SetChecked(true);
  const TCheckBoxStyle cstyles[] = {cbsAdvance, cbsCross, cbsFlat, cbsNormal, cbsTick, cbsVista, cbsXp};
  for (int i = 0; i < 7; ++i) {
    cbStyle[i].SetStyle(cstyles[i]);
    // Even indexes start checked: Advance, Flat, Tick and XP are on, Cross, Normal and Vista off.
    cbStyle[i].SetState(i % 2 ? cbUnchecked : cbChecked);
  }
  // The qualifier is needed: inside this class plain cbGrayed is the check box member, which hides
  // the state constant of the same name.
  cbGrayed.SetState(tnx::cbGrayed);
  cbDisabledOn.SetState(cbChecked);
  cbDisabledOn.SetEnabled(false);
  cbDisabledOff.SetEnabled(false);
  cbLeftText.SetAlignment(taLeftJustify);
  cbLeftText.SetChecked(true);
  lbRuleLeft.SetShowLine(true);
  lbRuleCenter.SetShowLine(true);
  lbRuleCenter.SetAlignment(alCenter);
  lbRuleCenter.SetLineColor(RGB(0x31, 0x6A, 0xC5));
  lbRuleRight.SetShowLine(true);
  lbRuleRight.SetAlignment(alRight);
  lbRuleRight.SetLineWidth(2);
  for (TLabelEx* l : {&lbRuleLeft, &lbRuleCenter, &lbRuleRight}) l->SetFont(FormFont(true));
  imgPicture.SetImages(&ilPictures);
  imgPicture.SetImageIndex(0);
  imgPicture.SetCenter(true);
  bbNextImage.OnClick = [this] {
    // Past the last image the index clamps: the last one stays.
    imgPicture.SetImageIndex(imgPicture.ImageIndex() + 1);
    // The index is read back from the control, not counted here, so with three pictures the label
    // stays at 2 on further clicks.
    lbImageIndex.SetText("Index " + std::to_string(imgPicture.ImageIndex()));
  };
  mbClassic.SetBorderStyle(bs3D);
  mbClassic.SetGradientStyle(gsCenter);
  mbClassic.SetBarColor(RGB(0x20, 0xA0, 0x40));
  mbThemed.SetActive(true);
  mbClassic.SetActive(true);
  for (int s = 0; s < 3; ++s) {
    lbSection[s].SetShowLine(true);
    lbSection[s].SetFont(FormFont(true));
  }
  // Checks indexes 0, 3, 6 and 9, which gives each section at least one checked and one unchecked
  // option.
  for (int n = 0; n < 12; ++n) cbOption[n].SetChecked(n % 3 == 0);
  // The range must cover the lowest control: the last option ends at 996 + 17 = 1013. Adding
  // options or sections means raising it.
  sbOptions.SetRange(1100);
  sbOptions.SetWheelStep(48);
  sbOptions.SetColor(clWindow);
  for (TCheckBoxEx& c : cbOption) c.OnChange = [this] { Status("Option changed"); };
  // The scroll position shown beside the box, as the page's wheel moves it.
  sbOptions.OnChange = [this] { lbScrollPos.SetText("Position: " + std::to_string(sbOptions.Position())); };

  // Made last because the form's window is its owner and must already exist.
  if (!dialog.Make(Handle())) return false;
  ShowPage(pControls);
  SetDefaultButton(&bbAnimate);
  CenterOnScreen();
  return true;
}

// Pages are told apart by address, so the argument must be one of the three panel members; with
// another panel all three would be hidden.
void TDemoForm::ShowPage(TPanel& page) {
  for (TPanel* p : {&pControls, &pGallery, &pScroll}) p->SetVisible(p == &page);
  page.ShowPage();
}

}  // namespace
}  // namespace tnx

// Exit code 3 means the window could not be built; otherwise the code is what the message loop
// returns. The form is destroyed only after that loop has ended.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  tnx::TDemoForm form;
  if (!form.Make()) return 3;
  form.Show();
  return tnx::app::Run();
}
