#include "world/ks_td_container.h"

namespace game {

// The play world is filled in by its own issue; until then every handler is empty.
void KSTDContainer::Create() {}
void KSTDContainer::OnBeganHideSplash() {}
void KSTDContainer::StartHomeBeginState() {}
void KSTDContainer::StartHomeEndState() {}
void KSTDContainer::StartPlayBeginState() {}
void KSTDContainer::StartPlayDeadBeginState() {}
void KSTDContainer::StartPlayEndState() {}
void KSTDContainer::StartResultBeginState() {}
void KSTDContainer::StartResultState() {}
void KSTDContainer::StartResultEndState() {}
void KSTDContainer::StartPlayWaveBeginState() {}
void KSTDContainer::StartPlayWaveEndState() {}

HL_REGISTER_COMPONENT(KSTDContainer);

}  // namespace game
