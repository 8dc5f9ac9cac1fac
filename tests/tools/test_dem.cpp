// Elevation files in any projection GDAL reads land on the grid where they belong.
#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <filesystem>

#include "grid.h"
#include "raster.h"

using namespace pd;

TEST(ImportedElevation, ProjectedGeoTiffIsResampledOntoTheGrid) {
  GDALAllRegister();
  // A tilted plane in Swiss LV95 coordinates near Bern, 200 m cells.
  const int n = 40;
  const double e0 = 2595000, n0 = 1205000, cell = 200;
  auto plane = [](double e, double nn) { return 500 + 0.01 * (e - 2595000) + 0.02 * (nn - 1197000); };
  std::string path = (std::filesystem::temp_directory_path() / "pd_lv95_plane.tif").string();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), n, n, 1, GDT_Float32, nullptr);
  ASSERT_NE(ds, nullptr);
  double gt[6] = {e0, cell, 0, n0, 0, -cell};
  GDALSetGeoTransform(ds, gt);
  OGRSpatialReferenceH lv95 = OSRNewSpatialReference(nullptr);
  ASSERT_EQ(OSRImportFromEPSG(lv95, 2056), OGRERR_NONE);
  char* wkt = nullptr;
  OSRExportToWkt(lv95, &wkt);
  GDALSetProjection(ds, wkt);
  CPLFree(wkt);
  std::vector<float> v(n * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) v[r * n + c] = static_cast<float>(plane(e0 + (c + 0.5) * cell, n0 - (r + 0.5) * cell));
  ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, n, n, v.data(), n, n, GDT_Float32, 0, 0), CE_None);
  GDALClose(ds);

  Layer layer;
  std::string error;
  ASSERT_TRUE(loadRasterLayer(path, layer, error, 2)) << error;
  EXPECT_NEAR(layer.resolution, 200, 1e-6);

  OGRSpatialReferenceH wgs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(wgs, 4326);
  OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(lv95, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH toLv95 = OCTNewCoordinateTransformation(wgs, lv95);
  // The middle of the square and a few samples around it.
  double lon = 7.4388, lat = 46.9480;
  int checked = 0;
  for (int dy = -20; dy <= 20; dy += 10)
    for (int dx = -20; dx <= 20; dx += 10) {
      int x = static_cast<int>(gridX(lon)) + dx, y = static_cast<int>(gridY(lat)) + dy;
      double e = gridLon(x), nn = gridLat(y), z = 0;
      ASSERT_TRUE(OCTTransform(toLv95, 1, &e, &nn, &z));
      ASSERT_GT(e, e0 + 3 * cell);
      ASSERT_LT(nn, n0 - 3 * cell);
      EXPECT_NEAR(layer.height.at(x, y), plane(e, nn), 0.05) << dx << " " << dy;
      ++checked;
    }
  EXPECT_EQ(checked, 25);
  // and nothing far from it
  EXPECT_TRUE(std::isnan(layer.height.at(100, 100)));
  OCTDestroyCoordinateTransformation(toLv95);
  OSRDestroySpatialReference(wgs);
  OSRDestroySpatialReference(lv95);
  std::filesystem::remove(path);
}
