/*
 * Queues the store's warnings and shows them one at a time, each wrapped over the card's text
 * lines once the card is down.
 */
#include "game/ui/store_warnings.h"

#include <cctype>

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/ui/notice.h"

namespace bv {

std::vector<std::string> StoreWarnings::Wrap(std::string_view sentence, size_t width, size_t count) {
  std::vector<std::string> lines;
  if (width == 0 || count == 0) return lines;
  size_t at = 0;
  while (at < sentence.size() && lines.size() < count) {
    while (at < sentence.size() && sentence[at] == ' ') ++at;
    if (at >= sentence.size()) break;
    size_t end = std::min(sentence.size(), at + width);
    if (end < sentence.size()) {
      // The search starts at end itself, so a word that exactly fills the line stays whole. With
      // width 5, "ab cdefgh" gives "ab", then "cdefg" cut mid-word, then "h".
      const size_t space = sentence.rfind(' ', end);
      if (space != std::string_view::npos && space > at) end = space;
    }
    lines.emplace_back(sentence.substr(at, end - at));
    at = end;
  }
  while (at < sentence.size() && sentence[at] == ' ') ++at;
  if (at < sentence.size() && !lines.empty()) {
    std::string& last = lines.back();
    // Room for the dots comes out of the text: at width 10, a line of 9 characters is cut to 7.
    if (last.size() + 3 > width) last.resize(width > 3 ? width - 3 : 0);
    last += "...";
  }
  return lines;
}

void StoreWarnings::Update() {
  if (auto* prefs = GetScene().GetService<PreferenceStore>())
    for (std::string& w : prefs->TakeWarnings()) waiting_.push_back(std::move(w));
  Notice* card = Card.Get();
  if (!card || waiting_.empty() || card->GetGameObject().ActiveSelf()) return;
  std::string sentence = std::move(waiting_.front());
  waiting_.pop_front();
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  const std::vector<std::string> wrapped = Wrap(sentence, LineWidth, Lines.size());
  // Lines past the wrapped text are blanked, or the tail of a longer previous sentence would stay
  // on the card.
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Text* t = Lines[i].Get()) t->text = i < wrapped.size() ? wrapped[i] : "";
  card->Show();
}

}  // namespace bv
