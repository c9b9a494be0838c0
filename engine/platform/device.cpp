/*
 * Decides which addresses the game may hand to a browser, and turns the name of a bundled page
 * into a file address. OpenUrl tries a name as a shipped page first and checks it as a web address
 * only if that fails. Both routes end in the virtual OpenCheckedUrl, so a platform supplies just
 * the last step. Each refusal is logged and comes back as false.
 */
#include "engine/platform/device.h"

#include <cctype>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/systems.h"

namespace bv {
namespace {

// Only `s` is lowered, so `prefix` must already be lower case or it can never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.empty()) return refuse("the address is empty");
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f)
      return refuse("it holds a space, a control character or a non-ASCII byte (percent-encode them)");
  // The length doubles as the verdict: 8 or 7 is where the host begins, 0 means neither scheme
  // matched.
  size_t schemeLength = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (schemeLength == 0) return refuse("only http:// and https:// addresses are opened");
  if (url.size() == schemeLength || url[schemeLength] == '/') return refuse("it names no host");
  return true;
}

bool IsShippedPageName(std::string_view name) {
  constexpr std::string_view kSuffix = ".html";
  if (name.size() <= kSuffix.size() || name.size() > 100 || name.front() == '.') return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

std::string FileUrl(const std::filesystem::path& absolute) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Unsigned, so that `c >> 4` stays within 0..15 as an index for bytes above 0x7f. A space, 0x20,
  // becomes "%20".
  for (unsigned char c : absolute.generic_string()) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

bool Device::OpenShippedPage(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(pagesFolder_ / name, ec);
  // An empty folder must be refused by itself: joined with the name it would resolve against the
  // working directory.
  if (pagesFolder_.empty() || ec || !std::filesystem::is_regular_file(file, ec)) {
    LogEngine("device", "cannot open the page '" + name + "': it is not in the game's folder '" +
                            Printable(pagesFolder_.string()) + "' (is the game fully installed?)");
    return false;
  }
  return OpenCheckedUrl(FileUrl(file.lexically_normal()));
}

bool Device::OpenUrl(std::string_view url) {
  // Has to come before the address check, which would refuse a bare page name for its missing
  // scheme.
  if (IsShippedPageName(url)) return OpenShippedPage(std::string(url));
  std::string why;
  if (!IsOpenableUrl(url, &why)) {
    LogEngine("device", "refused to open '" + Printable(url) + "': " + why);
    OnRefusedUrl(url);
    return false;
  }
  return OpenCheckedUrl(std::string(url));
}

void Device::QuitApplication(Scene* scene) {
  Application* app = scene ? scene->GetService<Application>() : nullptr;
  if (!app) {
    LogEngine("device", "quit requested, but no Application service is registered with the scene; "
                        "the engine registers itself as one");
    return;
  }
  app->Quit();
}

}  // namespace bv
