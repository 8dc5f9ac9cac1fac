#pragma once
// The user places screen in Dear ImGui over net::UserTargetStore: the list of the user's places
// with their sharing state, the edit panel (name and description within the widths the store's
// screen allows, measured in this screen's font), add, validate, remove, and the store's alerts.
#include <deque>
#include <memory>
#include <string>

#include "net/UserTargetStore.h"

namespace app {

class UserPlacesScreen {
 public:
  explicit UserPlacesScreen(net::UserTargetStore::PositionSource position);
  ~UserPlacesScreen();

  void draw(int width, int height);
  // Escape: the alert (as its "OK"), else the edit panel, else the screen closes.
  void escape();
  bool finished() const { return finished_; }
  int placeCount();
  bool editPanelOpen() const { return panelOpen_; }
  std::string alertTitle() const { return alerts_.empty() ? std::string() : alerts_.front().titleKey; }

  // A field's width limit and its last accepted text.
  struct FieldLimit {
    float width = 0;
    std::string before;
  };

  // Layout (view points from the window's centre): the back and add buttons on top.
  static constexpr float kTop = 30, kListWidth = 640;

 private:
  void drawList(int width, int height);
  void drawPanel(int width, int height);
  void drawAlert(int width, int height);
  void dismissAlert();
  void openPanel(bool edit);

  std::unique_ptr<net::UserTargetStore> store_;
  std::deque<net::UserTargetAlert> alerts_;
  int alertFrame_ = -1;  // the frame the first alert was first drawn
  bool finished_ = false, panelOpen_ = false, focusName_ = false, busy_ = false;
  char name_[256] = {}, description_[512] = {};
  FieldLimit nameLimit_, descriptionLimit_;
};

}  // namespace app
