// The machine-wide update settings: read from the 64-bit view (a value in the redirected
// 32-bit view is not the setting), the built-in defaults, values that are too long, of another
// type or not text trusting and naming nothing, and the base addresses accepted.
#include "uUpdateSettings.h"

#include <gtest/gtest.h>

#include "uUpdateSign.h"
#include "update_test_util.h"

using namespace tnx;

namespace {

// The settings live under HKEY_LOCAL_MACHINE; every test puts its values there and removes them.
class UpdateSettings : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      TRegKey k;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, KEY_SET_VALUE | view,
                          k.Put()) == ERROR_SUCCESS) {
        ::RegDeleteValueW(k.Get(), L"UpdateKey");
        ::RegDeleteValueW(k.Get(), L"UpdateUrl");
        ::RegDeleteValueW(k.Get(), L"WebUrl");
      }
    }
  }
  static void Set(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ, REGSAM view = KEY_WOW64_64KEY) {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | view, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(k.Get(), name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  static std::string Url() {
    std::string url, reason;
    return UpdateBaseUrl(url, reason) ? url : "none: " + reason;
  }
  const std::string key = PublicKeyText(test::NewKey().Public);
};

TEST_F(UpdateSettings, KeyFromThe64BitViewOverTheDefault) {
  EXPECT_EQ(UpdateKeyText(), DEFAULT_UPDATE_KEY);
  Set(L"UpdateKey", L"");
  EXPECT_EQ(UpdateKeyText(), DEFAULT_UPDATE_KEY);
  Set(L"UpdateKey", L"  " + Widen(key) + L"\r\n");
  EXPECT_EQ(UpdateKeyText(), key);
  // What the redirected view holds is not the setting.
  Clear();
  Set(L"UpdateKey", Widen(key), REG_SZ, KEY_WOW64_32KEY);
  EXPECT_EQ(UpdateKeyText(), DEFAULT_UPDATE_KEY);
}

TEST_F(UpdateSettings, AnUnusableKeyTrustsNothingNotTheDefault) {
  struct {
    const char* what;
    std::wstring text;
    DWORD type;
  } cases[] = {
      {"too long", std::wstring(UPDATE_KEY_MAX_LENGTH + 1, L'a'), REG_SZ},
      {"far too long", std::wstring(100000, L'0'), REG_SZ},
      {"another type", Widen(key), REG_EXPAND_SZ},
      {"binary", Widen(key), REG_BINARY},
      {"a lone surrogate", std::wstring(L"04") + wchar_t(0xD800), REG_SZ},
  };
  for (const auto& c : cases) {
    Set(L"UpdateKey", c.text, c.type);
    EXPECT_EQ(UpdateKeyText(), "") << c.what;
  }
  // A key text that is not a key is handed on as it is: no signature verifies under it.
  Set(L"UpdateKey", L"not a key");
  EXPECT_EQ(UpdateKeyText(), "not a key");
  TPublicKey parsed;
  EXPECT_FALSE(ParsePublicKeyText(UpdateKeyText(), parsed));
  // At the limit it is still read.
  Set(L"UpdateKey", std::wstring(UPDATE_KEY_MAX_LENGTH, L'b'));
  EXPECT_EQ(UpdateKeyText(), std::string(UPDATE_KEY_MAX_LENGTH, 'b'));
}

TEST_F(UpdateSettings, NoServerUnlessOneIsConfigured) {
  // The source tree builds without a built-in address: nothing is fetched from a made-up host.
  EXPECT_STREQ(DEFAULT_UPDATE_URL, "");
  EXPECT_EQ(Url(), "none: No update server is configured");
  Set(L"UpdateUrl", L"http://updates.example.test/public/updates/v1_0/");
  EXPECT_EQ(Url(), "http://updates.example.test/public/updates/v1_0/");
  Set(L"UpdateUrl", L"HTTPS://updates.example.test:8443/v1");
  EXPECT_EQ(Url(), "HTTPS://updates.example.test:8443/v1/");
  Set(L"UpdateUrl", L"ftp://updates.example.test/");
  EXPECT_EQ(Url().substr(0, 5), "none:");
  Set(L"UpdateUrl", std::wstring(L"http://h/") + std::wstring(UPDATE_URL_MAX_LENGTH, L'a'));
  EXPECT_EQ(Url(), "none: The UpdateUrl setting is not a usable address");
  Clear();
  Set(L"UpdateUrl", L"http://updates.example.test/", REG_SZ, KEY_WOW64_32KEY);
  EXPECT_EQ(Url(), "none: No update server is configured");
}

// The about box's site: the setting over the built-in address, nothing (no links) for none, an
// unusable value or one that is not an http or https address.
TEST_F(UpdateSettings, WebSiteFromTheSettingOverTheBuiltInAddress) {
  struct {
    const char* what;
    const wchar_t* value;  // null: no value
    const char* builtIn;
    const char* base;
  } const cases[] = {
      {"neither", nullptr, "", ""},
      {"the built-in one", nullptr, "https://www.example.test", "https://www.example.test/"},
      {"the setting over it", L"http://site.example.test/pro/", "https://www.example.test", "http://site.example.test/pro/"},
      {"an empty setting", L"", "https://www.example.test", "https://www.example.test/"},
      {"not a web address", L"file:///C:/evil.html", "https://www.example.test", ""},
      {"a built-in that is none", nullptr, "javascript:alert(1)", ""},
  };
  for (const auto& c : cases) {
    Clear();
    if (c.value) Set(L"WebUrl", c.value);
    EXPECT_EQ(WebBaseUrl(c.builtIn), c.base) << c.what;
  }
  Clear();
  Set(L"WebUrl", L"https://www.example.test/", REG_EXPAND_SZ);
  EXPECT_EQ(WebBaseUrl("https://built.example.test/"), "") << "an unusable setting never falls back";
}

TEST(BaseUrl, OnlyHttpAndHttpsAddressesThatFileNamesCanFollow) {
  struct {
    const char* text;
    const char* url;  // nullptr: refused
  } cases[] = {
      {"http://h/", "http://h/"},
      {"http://h", "http://h/"},
      {"https://h:1/a/b", "https://h:1/a/b/"},
      {"Http://h/x/", "Http://h/x/"},
      {"http://", nullptr},
      {"http:///x/", nullptr},
      {"https://h/a b/", nullptr},
      {"http://h/?x=1", nullptr},
      {"http://h/#x", nullptr},
      {"http://h\\x/", nullptr},
      {"file:///C:/", nullptr},
      {"h/", nullptr},
      {"", nullptr},
      {"http://h/\x01/", nullptr},
  };
  for (const auto& c : cases) {
    std::string url;
    EXPECT_EQ(NormaliseBaseUrl(c.text, url), c.url != nullptr) << c.text;
    if (c.url) {
      EXPECT_EQ(url, c.url) << c.text;
    }
  }
}

}  // namespace
