#include "places/TargetModeState.h"

#include "places/PlaceKinds.h"

namespace places {

void TargetModeState::changeTargetMode(int kind, const TargetModeContext& context) {
  targetMode = kind;
  tintedKindButton = -1;
  addedMyAltitude = addedTargetAltitude = 0;

  const PlaceKind* row = placeKind(kind);
  if (kind == kDynamic) {
    targetMapImage = "dynamic";
  } else {
    targetModePath = context.catalogue ? context.catalogue(kind) : std::string();
  }
  if (row) {
    if (row->mapImage) targetMapImage = row->mapImage;
    tintedKindButton = kind;
    modeButtonImage = row->selectedImage;
    gameButtonIcon = row->gameIcon;
    // Peaks are seen from 5 m above the eye to 5 m above their summit.
    if (kind == kPeak && !context.planeGameMode && !context.gameMode) addedMyAltitude = addedTargetAltitude = 5;
  }

  constellationAlpha = 0;
  if (!isSkyKind(kind)) {
    starMode = false;
    starsButtonVisible = false;
    defaultFocusFOV = context.saveFocusFOV;
  } else {
    starMode = true;
    starsButtonVisible = true;
    if (kind == kConstellation) {
      constellationAlpha = 0.6f;
      defaultFocusFOV = 2 * context.saveFocusFOV;
    } else {
      defaultFocusFOV = context.gameMode ? context.saveFocusFOV : 2 * context.saveFocusFOV;
    }
  }
  nbreTarget = context.targetNumber * 2 + 4;
  if (!context.disableGesture) displayTarget = true;

  dynamicMode = kind == kDynamic;
  if (!context.planeGameMode) {
    bool noGame = kind == kUser || kind == kDynamic || isSkyKind(kind);
    gameButtonEnabled = !noGame;
    gameButtonAlpha = noGame ? 0.5f : 1.0f;
  }
}

KindButtonPlan kindButtonPlan(int kind, bool planeGameMode) {
  KindButtonPlan plan;
  const PlaceKind* row = placeKind(kind);
  if (!row) {
    plan.changeMode = false;
    return plan;
  }
  if (planeGameMode) {
    if (kind == kUser || kind == kDynamic || isSkyKind(kind)) {
      plan.changeMode = false;
      plan.disabled = true;
    } else {
      plan.restartPlaneOnly = true;
    }
    return plan;
  }
  plan.startTarget = row->startTarget;
  plan.shownText = row->shownText;
  if (kind == kDynamic)
    plan.openDynamicDetail = true;
  else
    plan.rebuild = true;
  return plan;
}

}  // namespace places
