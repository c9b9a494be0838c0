/*
 * Copies a button's click event, strips its run-time listeners and retargets the rest.
 */
#include "engine/ui/button.h"

namespace bv {

Button::Button(const Button& o) : Cloneable(o), onClick(o.onClick) { onClick.RemoveAllListeners(); }

void Button::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  onClick.RemapTargets(map);
}

}  // namespace bv
