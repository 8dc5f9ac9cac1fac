#pragma once
// The photo picker in Dear ImGui: the photos of a folder listed newest first by a worker thread
// (their EXIF place read and a thumbnail made there), so that the window never waits for them;
// photos outside the area or without a position are shown as such; a usable photo opens the
// panorama at its position and on the day and hour it was taken, and the button below it asks
// for the names of the summits on the photo itself. Another folder can be typed
// above the grid; a missing, unreadable or empty one is said in words.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pickers/PhotoLibrary.h"
#include "platform/CivilTime.h"
#include "platform/Image.h"
#include "render/PictureTexture.h"

namespace app {

class PhotosScreen {
 public:
  struct Pick {
    double latitude, longitude;
    platform::Instant date;
  };

  explicit PhotosScreen(std::filesystem::path folder);
  ~PhotosScreen();

  void draw(int width, int height);
  std::optional<Pick> takePick();
  // The photo whose summits the user asked to name ("names on the photo"), once.
  std::optional<std::filesystem::path> takeNamesPick();
  bool finished() const { return finished_; }
  void close() { finished_ = true; }
  // Photos listed so far, and whether the worker is done.
  size_t listed();
  bool complete() const { return done_; }

  static constexpr int kThumbnail = 120;      // points, the longer side
  static constexpr float kCell = 180;         // grid step across, points
  static constexpr float kCellHeight = 192;   // grid step down: the thumbnail, its date and its names button
  static constexpr float kNamesButton = 170;  // the names button's width, points

 private:
  struct Entry {
    pickers::LibraryPhoto photo;
    std::optional<platform::Image> thumbnail;  // made by the worker
    render::PictureTexture texture;            // uploaded by the window
  };
  void work();
  void open(std::filesystem::path folder);
  void stopWorker();
  std::string folderProblem(pickers::FolderState state) const;
  // The parts of draw, called with mutex_ held: the folder's state and the message, the grid of
  // the rows in sight, one photo's cell (true when it was clicked), and the click on a photo.
  void drawStatus();
  void drawGrid(int width, int height);
  bool drawCell(Entry& e, size_t i, float x, float y);
  // The cell's "names on the photo" button below its date.
  void drawNamesButton(const Entry& e, size_t i, float x, float y);
  void choose(const Entry& e);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::vector<Entry> entries_;  // guarded by mutex_ while the worker runs
  std::string error_;
  std::atomic<bool> done_{false}, stop_{false};
  std::thread worker_;
  bool finished_ = false;
  std::string message_;
  std::optional<Pick> pick_;
  std::optional<std::filesystem::path> namesPick_;
  char folderText_[1024] = {};                        // the folder's field
  std::optional<std::filesystem::path> openPending_;  // the folder to list after this frame
};

}  // namespace app
