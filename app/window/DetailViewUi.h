#pragma once
// The detail view in the window (Dear ImGui): the bottom bar naming the described point, the 360°
// menu (information, profile, illumination, map, route, move, back), the information panel with
// its rows or graph, the copy of the year sun export to the clipboard, and the alerts. It is the
// screen furniture the camera flights switch (animation::Target360Screen); the flights themselves and
// the observer's moves are handlers set by whoever wires it (an empty handler is ignored).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/Target360Screen.h"
#include "info/DescribedPoint.h"
#include "info/DetailView.h"
#include "info/LineGraph.h"
#include "info/MapLinks.h"
#include "info/PointInformation.h"
#include "render/PictureTexture.h"

struct ImFont;
namespace places {
class NeighborSelection;
}
namespace terrain {
class HeightMap;
}

namespace app {

class DetailViewUi : public animation::Target360Screen {
 public:
  struct Handlers {
    std::function<void(const info::DescribedPoint&)> visit;        // fly to the point and open the 360° view
    std::function<void()> back;                                    // leave the 360° view
    std::function<void(float latitude, float longitude)> move;     // the observer to the point
    std::function<void(float latitude, float longitude)> restart;  // a new panorama at the point
  };
  // The panorama's pieces the view reads; all must outlive it.
  struct Panorama {
    info::PointInformation* point = nullptr;
    terrain::HeightMap* map = nullptr;
    places::NeighborSelection* places = nullptr;
    float openingLatitude = 0, openingLongitude = 0, openingAltitude = 0;
    float visibilityDistance = 0;
    std::string nearestCity;  // the loading screen's text of the nearest city
    std::string userSharedNumber;
  };
  // Services outside the panorama; defaults: the network probe, xdg-open, SDL's clipboard.
  struct Services {
    std::function<bool()> networkAvailable;
    std::function<bool(const std::string& url, std::string& error)> openUrl;
    std::function<void(const std::string& text)> setClipboard;
    info::MapService mapService;
  };

  DetailViewUi(Panorama panorama, Services services = {});
  ~DetailViewUi() override;

  Handlers handlers;
  void setFont(ImFont* font) { font_ = font; }

  // ---- the bottom bar ------------------------------------------------------------------------
  // The label record `slot` (its place read from the catalogue).
  void displayLabel(int slot);
  // The screen centre in the direction (yaw, roll), with the focus logic's text for it.
  void displayCentre(float yaw, float roll, const std::string& focusTitle);
  void displayOwnPosition(float latitude, float longitude);
  // The bar's tap: the visit handler when the title allows it; true when it was called.
  bool bottomViewMoreInfoViewButtonPressed();
  bool bottomBarShown() const { return bottomBar_; }
  const info::DescribedPoint& described() const { return described_; }

  // ---- the 360° menu -----------------------------------------------------------------------
  enum class Panel { kNone, kInformation, kProfile, kIllumination };
  void menu360ViewInformationButtonPressed();
  void menu360ViewProfileButtonPressed();
  void menu360ViewIlluminationPressed();
  void moreInfoCopiedValueButtonPressed();
  void menu360ViewMapButtonPressed();
  void menu360ViewRouteButtonPressed();
  void menu360ViewMoveButtonPressed();
  void bottom360BackButtonPressed();
  // Writes the graph shown as a PNG file; the error text when it cannot.
  std::optional<std::string> saveGraph(const std::string& path) const;

  Panel panel() const { return panel_; }
  bool target360ViewMode() const { return target360_; }
  bool menu360Shown() const { return menu360_; }
  const std::vector<info::InfoRow>& rows() const { return rows_; }
  const std::string& exportText() const { return exportText_; }
  const std::optional<platform::Image>& graph() const { return graphImage_; }
  struct Alert {
    std::string title, message;
    std::vector<std::string> buttons;  // localised; the first one is the default
    std::function<void(int button)> pressed;
  };
  const std::optional<Alert>& alert() const { return alert_; }
  void pressAlertButton(int button);

  // ---- animation::Target360Screen ---------------------------------------------------------------
  void showTargetCamera360View(const std::string& nameLabel) override;
  void showMenu360View() override;
  void hideMenu360View() override;
  void showInformationList() override;
  void hideTargetCamera360View() override;
  void hideBottomBar() override;
  void showCentreBottomBar() override;
  // Set to make the centre's bar follow the view (dynamic mode): the direction and the focus text.
  std::function<std::optional<std::tuple<float, float, std::string>>()> centreDirection;

  // The observer's current position, for the "my position" button (hidden when not set).
  std::function<std::pair<float, float>()> observerPosition;

  // Draws the bar, menu, panel and alert over a view of `width` × `height` points (ImGui frame).
  void draw(float width, float height);

 private:
  void showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                 std::function<void(int)> pressed = {});
  void setGraph(const info::LineGraph& graph);
  void uploadGraphTexture();
  // The parts of draw, each one ImGui window (the information rows and the graph inside the
  // panel's); scaleFont sizes the current window's text from the label font.
  void scaleFont();
  void drawMyPositionButton(float width, float height);
  void drawBottomBar(float width, float height);
  void drawMenu360(float width, float height);  // the name above, the menu below
  void drawMoreInfoPanel(float width, float height);
  void drawInformationRows();
  void drawGraphPanel();  // the graph with its copy and save buttons
  void drawAlert(float width, float height);
  info::MoreInfoInput moreInfoInput() const;

  Panorama pano_;
  Services services_;
  std::unique_ptr<info::DetailView> detail_;
  info::DescribedPoint described_;
  info::LabelFacts label_;  // the label described (sky labels' rows read it)
  bool bottomBar_ = false, target360_ = false, menu360_ = false;
  std::string nameLabel360_;
  Panel panel_ = Panel::kNone;
  std::vector<info::InfoRow> rows_;
  std::string exportText_;
  std::optional<info::LineGraph> graphInput_;
  std::optional<platform::Image> graphImage_;
  render::PictureTexture texture_;
  bool textureStale_ = false;
  std::optional<Alert> alert_;
  ImFont* font_ = nullptr;
};

class PanoramaSession;
// The detail view of a session whose places exist: label and centre taps open its bottom bar, the
// state JSON carries the bar's text, "my position" and moves use the observer's position. Null
// before the panorama's content exists.
std::unique_ptr<DetailViewUi> attachDetailView(PanoramaSession& session, ImFont* font);

}  // namespace app
