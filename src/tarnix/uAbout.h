// TAboutBox: the about box of the help menu: logo, program icon, copyright, the versions of the
// program and of its system-services library, and four links to the maker's web pages.
#pragma once

#include <functional>
#include <string>

#include "ImageEx.h"
#include "uLinkLabel.h"
#include "uForm.h"
#include "uStdControls.h"

namespace tnx {

// A link that opens a web address in the browser when clicked, or by Enter or Space once Tab
// brought the focus to it; without an address it is plain text.
class TWebLink : public TLinkLabel {
 public:
  TWebLink();
  // Only http and https addresses are taken; anything else leaves the label without one.
  void SetUrl(const std::string& url);
  const std::string& Url() const { return url_; }
  bool Open();  // what a click does; false without an address or when the shell refuses
  // A reader sees a link that its default action opens.
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;

 protected:
  bool AccOwn() const override { return true; }

 private:
  std::string url_;
};

// The addresses of the four links: the maker's site and its forum, blog and shop below it.
struct TAboutLinks {
  std::string Site, Forum, Blog, Shop;
  // From the site's base address ("https://host/"); all empty for an empty or unusable one.
  static TAboutLinks FromBase(const std::string& base);
};

class TAboutBox : public TForm {
 public:
  TImageEx ProgramIcon, Logo, imgInfo, imgGlobe;
  TLabel lbAboutCopyright, lbAboutVersion, lbAboutVersionValue, lbAboutSupport, lbAboutSupportValue;
  TWebLink wlbsite, wlbforum, wlbblog, wlbshop;
  TButton btnAboutOK;

  // The hidden box without an owner; the value labels filled once.
  bool Make(const std::string& programVersion, const std::string& supportVersion, const TAboutLinks& links);
  // The box moved to another DPI: its owner gives it the pictures of that scale.
  std::function<void()> OnScaleChanged;

 protected:
  void OnDpiChanged() override {
    if (OnScaleChanged) OnScaleChanged();
  }
};

}  // namespace tnx
