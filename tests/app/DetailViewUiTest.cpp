// The window's detail view without a window: the bar, the 360° menu's entries, the clipboard, the
// map and route addresses and the alerts, on a generated terrain with one peak 5 km east.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "app/window/DetailViewUi.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "tests/places/PlacesFixture.h"

namespace {

using placestest::LoadedPanorama;
constexpr float kPixel = 37.7323f;
constexpr float kLatitude = 46.5f, kLongitude = 7.5f;

double cone(double gx, double gy) {
  const double east = (gx - LoadedPanorama::gridX(kLongitude)) * kPixel - 5000;
  const double north = (LoadedPanorama::gridY(kLatitude) - gy) * kPixel;
  return std::max(500.0, 1500.0 - 0.5 * std::hypot(east, north));
}

class DetailViewUiTest : public ::testing::Test {
 protected:
  DetailViewUiTest() : panorama(kLatitude, kLongitude, cone), queries(*panorama.map), point(queries, kPixel, kPixel) {
    summit = LoadedPanorama::gridLatLong(LoadedPanorama::gridX(kLongitude) + 5000 / kPixel,
                                         LoadedPanorama::gridY(kLatitude));
    panorama.writeCatalogue(places::kPeak, placestest::placeLine("East peak", summit.first, summit.second, 3));
    panorama.useKind(places::kPeak);
    auto& p = *panorama.selection;
    p.allocateTargets();
    p.target_index[0] = 1;
    p.target_name[0] = "East peak";
    p.target_dist[0] = 5000;
    p.target_angle[0] = math::kPiF / 2;
    p.target_vert_angle[0] = math::kPiF / 2 + std::atan((1500 - panorama.map->myAltitude()) / 5000);
    p.target_visibility[0] = 1;

    app::DetailViewUi::Panorama pano;
    pano.point = &point;
    pano.map = panorama.map.get();
    pano.places = panorama.selection.get();
    pano.openingLatitude = kLatitude;
    pano.openingLongitude = kLongitude;
    pano.openingAltitude = panorama.map->myAltitude();
    pano.visibilityDistance = 30000;
    pano.nearestCity = "2.0 km from Town";
    app::DetailViewUi::Services services;
    services.networkAvailable = [this] { return network; };
    services.openUrl = [this](const std::string& url, std::string&) {
      opened.push_back(url);
      return true;
    };
    services.setClipboard = [this](const std::string& text) { clipboard = text; };
    ui = std::make_unique<app::DetailViewUi>(pano, services);
    ui->handlers.visit = [this](const info::DescribedPoint& d) { visited.push_back(d.detail_name); };
    ui->handlers.move = [this](float lat, float lon) { moves.push_back({"move", lat, lon}); };
    ui->handlers.restart = [this](float lat, float lon) { moves.push_back({"restart", lat, lon}); };
  }

  LoadedPanorama panorama;
  terrain::TerrainQueries queries;
  info::PointInformation point;
  std::pair<float, float> summit;
  std::unique_ptr<app::DetailViewUi> ui;
  bool network = true;
  std::vector<std::string> opened, visited;
  std::string clipboard;
  struct Move {
    std::string kind;
    float latitude, longitude;
  };
  std::vector<Move> moves;
};

TEST_F(DetailViewUiTest, TheBarOfAVisiblePlaceVisitsAndAHiddenOneDoesNot) {
  ui->displayLabel(0);
  ASSERT_TRUE(ui->bottomBarShown());
  // The summit's ground height (the catalogue position falls a few metres off the cone's tip).
  EXPECT_TRUE(std::regex_match(ui->described().title,
                               std::regex("G   East peak \\(14[89][0-9] m - (4\\.9|5\\.0) km \xE2\x86\x92"
                                          "90\\.0\xC2\xB0\\)")))
      << ui->described().title;
  EXPECT_NEAR(ui->described().detail_latitude, summit.first, 1e-5);
  EXPECT_TRUE(ui->bottomViewMoreInfoViewButtonPressed());
  EXPECT_EQ(visited, std::vector<std::string>{"East peak"});

  panorama.selection->target_visibility[0] = 0.2f;
  ui->displayLabel(0);
  EXPECT_EQ(ui->described().title.rfind("[" + platform::tr("hidden") + "] East peak", 0), 0u) << ui->described().title;
  EXPECT_FALSE(ui->bottomViewMoreInfoViewButtonPressed());
  EXPECT_EQ(visited.size(), 1u);
  ui->hideBottomBar();
  EXPECT_FALSE(ui->bottomBarShown());
}

TEST_F(DetailViewUiTest, MenuEntriesShowTheRowsTheGraphsAndCopyTheExport) {
  ui->displayLabel(0);
  ui->showTargetCamera360View("East peak");
  ui->showMenu360View();
  EXPECT_TRUE(ui->target360ViewMode());
  EXPECT_FALSE(ui->bottomBarShown());

  ui->menu360ViewInformationButtonPressed();
  EXPECT_EQ(ui->panel(), app::DetailViewUi::Panel::kInformation);
  ASSERT_FALSE(ui->rows().empty());
  EXPECT_EQ(ui->rows()[0].key, "distance target");
  EXPECT_EQ(ui->rows()[1].value, platform::format("%0.0f m", ui->described().detail_altitude));

  ui->menu360ViewProfileButtonPressed();
  EXPECT_EQ(ui->panel(), app::DetailViewUi::Panel::kProfile);
  ASSERT_TRUE(ui->graph().has_value());
  EXPECT_EQ(ui->graph()->width, 900);
  EXPECT_TRUE(ui->exportText().empty());  // no copy button for the profile
  ui->moreInfoCopiedValueButtonPressed();
  EXPECT_TRUE(clipboard.empty());
  EXPECT_FALSE(ui->alert().has_value());

  ui->menu360ViewIlluminationPressed();
  EXPECT_EQ(ui->panel(), app::DetailViewUi::Panel::kIllumination);
  const std::string heading = platform::tr("year sun day") + " (" + platform::tr("computed with relief") + ")\n\n";
  EXPECT_EQ(ui->exportText().rfind(heading, 0), 0u) << ui->exportText();
  EXPECT_EQ(ui->exportText().find("Town"), std::string::npos);  // not the opening position
  ui->moreInfoCopiedValueButtonPressed();
  EXPECT_EQ(clipboard, ui->exportText());
  ASSERT_TRUE(ui->alert().has_value());
  EXPECT_EQ(ui->alert()->title, platform::tr("day light export"));
  EXPECT_EQ(ui->alert()->message, platform::tr("copied in pasteboard"));
  EXPECT_EQ(ui->alert()->buttons, std::vector<std::string>{platform::tr("OK")});
  ui->pressAlertButton(0);
  EXPECT_FALSE(ui->alert().has_value());

  // The own position is the opening position: the export names the nearest city.
  ui->displayOwnPosition(kLatitude, kLongitude);
  ui->menu360ViewIlluminationPressed();
  EXPECT_NE(ui->exportText().find("\n\n2.0 km from Town (46.500 - 7.500)\n\n"), std::string::npos) << ui->exportText();
}

TEST_F(DetailViewUiTest, MapAndRouteOpenTheServiceOrSayThereIsNoNetwork) {
  ui->displayLabel(0);
  network = false;
  ui->menu360ViewMapButtonPressed();
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(ui->alert().has_value());
  EXPECT_EQ(ui->alert()->title, platform::tr("information"));
  EXPECT_EQ(ui->alert()->message, platform::tr("no internet connection"));
  ui->pressAlertButton(0);

  network = true;
  ui->menu360ViewMapButtonPressed();
  ui->menu360ViewRouteButtonPressed();
  EXPECT_FALSE(ui->alert().has_value());
  char map[160], route[200];
  std::snprintf(map, sizeof map, "https://www.openstreetmap.org/search?query=%f,%f", summit.first, summit.second);
  std::snprintf(route, sizeof route, "https://www.openstreetmap.org/directions?route=%f,%f;%f,%f", kLatitude,
                kLongitude, summit.first, summit.second);
  EXPECT_EQ(opened, (std::vector<std::string>{map, route}));
}

TEST_F(DetailViewUiTest, MoveAsksBetweenMovingAndReloadingAndSkyPointsCannotBeReached) {
  ui->displayLabel(0);
  for (int button : {0, 1}) {
    ui->menu360ViewMoveButtonPressed();
    ASSERT_TRUE(ui->alert().has_value());
    EXPECT_EQ(ui->alert()->title, platform::tr("move"));
    EXPECT_EQ(ui->alert()->message, platform::tr("reload move"));
    EXPECT_EQ(ui->alert()->buttons, (std::vector<std::string>{platform::tr("move"), platform::tr("reload")}));
    ui->pressAlertButton(button);
  }
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].kind, "move");
  EXPECT_EQ(moves[1].kind, "restart");
  EXPECT_NEAR(moves[1].latitude, summit.first, 1e-5);
  EXPECT_NEAR(moves[1].longitude, summit.second, 1e-5);

  panorama.useKind(places::kStar);
  ui->displayLabel(0);
  ui->menu360ViewMoveButtonPressed();
  ASSERT_TRUE(ui->alert().has_value());
  EXPECT_EQ(ui->alert()->title, platform::tr("no route"));
  ui->pressAlertButton(0);
  EXPECT_EQ(moves.size(), 2u);
}

}  // namespace
