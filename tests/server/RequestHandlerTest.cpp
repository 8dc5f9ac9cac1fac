#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/RequestHandler.h"
#include "tests/server/Backends.h"
#include "tests/server/RequestBodies.h"

namespace {

using servertest::placeBody;
using servertest::PlaceFields;

constexpr const char* kAlice = "A11CE-0000-4000-8000-000000000001";
constexpr const char* kBob = "B0B00-0000-4000-8000-000000000002";

class RequestHandlerTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_BACKEND(GetParam());
    backend_ = std::make_unique<servertest::BackendStore>(GetParam());
    handler_ = std::make_unique<server::RequestHandler>(backend_->store(), settings());
  }
  virtual server::HandlerSettings settings() { return {servertest::kFiller, servertest::kMix, 11, 3}; }
  std::string places() { return handler_->userTarget(servertest::getPlacesBody(kAlice)).body; }
  server::Answer send(const std::string& action, const PlaceFields& f, const std::string& user = kAlice) {
    return handler_->userTarget(placeBody(action, f, user));
  }
  std::unique_ptr<servertest::BackendStore> backend_;
  std::unique_ptr<server::RequestHandler> handler_;
};

TEST_P(RequestHandlerTest, AnEmptyServiceAnswersExactlyOk) { EXPECT_EQ(places(), "OK"); }

TEST_P(RequestHandlerTest, AddedPlaceAppearsAsCatalogueRecordWithServerComputedTile) {
  PlaceFields f;
  f.name = "Hut & Co=";
  f.pos = "999";  // the client's number is not trusted
  EXPECT_EQ(send("ADD", f).body, "OK");
  // Tile of 46.0° N 7.5° E: column 16, row 3 → 16 + 2 · 44.
  EXPECT_EQ(places(), "OKHut & Co=\t46.000000\t7.500000\t1200\t104\tview\n");
}

TEST_P(RequestHandlerTest, EditChangesOwnPlaceAndCreatesAnUnknownOne) {
  ASSERT_EQ(send("ADD", {}).body, "OK");
  PlaceFields edited;
  edited.name = "Hut renamed";
  edited.description = "";
  EXPECT_EQ(send("EDIT", edited).body, "OK");
  PlaceFields fresh;
  fresh.feedId = "FEED-2";
  fresh.name = "Never added";
  fresh.lat = "46.5";
  fresh.lon = "8.1";
  EXPECT_EQ(send("EDIT", fresh).body, "OK");
  EXPECT_EQ(places(),
            "OKHut renamed\t46.000000\t7.500000\t1200\t104\t\n"
            "Never added\t46.500000\t8.100000\t1200\t418\tview\n");
}

TEST_P(RequestHandlerTest, DeleteRemovesOwnPlaceAndIsQuietForAnUnknownOne) {
  ASSERT_EQ(send("ADD", {}).body, "OK");
  EXPECT_EQ(send("DELETE", {}).body, "OK");
  EXPECT_EQ(places(), "OK");
  EXPECT_EQ(send("DELETE", {}).body, "OK");  // a retried delete
}

TEST_P(RequestHandlerTest, AnotherUsersPlaceCannotBeTouched) {
  ASSERT_EQ(send("ADD", {}).body, "OK");
  std::string before = places();
  PlaceFields hijack;
  hijack.name = "Mine now";
  for (const char* action : {"ADD", "EDIT", "DELETE"}) {
    auto answer = send(action, hijack, kBob);
    EXPECT_EQ(answer.httpStatus, 200) << action;
    EXPECT_EQ(answer.body, "ERthis place belongs to another user") << action;
  }
  EXPECT_EQ(places(), before);
}

TEST_P(RequestHandlerTest, RetriedAddKeepsOneRecord) {
  ASSERT_EQ(send("ADD", {}).body, "OK");
  ASSERT_EQ(send("ADD", {}).body, "OK");
  EXPECT_EQ(places(), "OKHut\t46.000000\t7.500000\t1200\t104\tview\n");
}

struct Refusal {
  const char* what;
  PlaceFields fields;
  const char* answer;
};

TEST_P(RequestHandlerTest, InvalidPlacesAreRefusedAndNothingIsStored) {
  auto with = [](auto change) {
    PlaceFields f;
    change(f);
    return f;
  };
  const Refusal cases[] = {
      {"tab in name", with([](PlaceFields& f) { f.name = "a\tb"; }),
       "ERthe name holds a tab, line break or control character"},
      {"line feed in description", with([](PlaceFields& f) { f.description = "one\ntwo"; }),
       "ERthe description holds a tab, line break or control character"},
      {"carriage return in name", with([](PlaceFields& f) { f.name = "a\rb"; }),
       "ERthe name holds a tab, line break or control character"},
      {"empty name", with([](PlaceFields& f) { f.name = ""; }), "ERthe name is empty"},
      {"name of 41 characters", with([](PlaceFields& f) { f.name = std::string(41, 'x'); }), "ERthe name is too long"},
      {"invalid UTF-8", with([](PlaceFields& f) { f.name = "caf\xE9"; }), "ERthe name is not UTF-8 text"},
      {"not storable in the catalogue", with([](PlaceFields& f) { f.name = "snow \xE2\x9D\x84"; }),
       "ERthe name holds characters that cannot be stored"},
      {"north of the area", with([](PlaceFields& f) { f.lat = "48.0"; }), "ERthe position is outside the covered area"},
      {"west of the area", with([](PlaceFields& f) { f.lon = "5.8"; }), "ERthe position is outside the covered area"},
      {"latitude not a number", with([](PlaceFields& f) { f.lat = "nan"; }),
       "ERthe position is outside the covered area"},
      {"latitude with trailing text", with([](PlaceFields& f) { f.lat = "46.1x"; }),
       "ERthe position is outside the covered area"},
      {"altitude not an integer", with([](PlaceFields& f) { f.alt = "12.5"; }), "ERbad altitude"},
      {"place id with a quote", with([](PlaceFields& f) { f.feedId = "x'; DROP TABLE places; --"; }), "ERbad place id"},
      {"empty place id", with([](PlaceFields& f) { f.feedId = ""; }), "ERbad place id"},
  };
  for (const auto& c : cases) EXPECT_EQ(send("ADD", c.fields).body, c.answer) << c.what;
  EXPECT_EQ(places(), "OK");
}

TEST_P(RequestHandlerTest, NamesOfSpacesAndAccentsAreAccepted) {
  PlaceFields spaces;
  spaces.name = "   ";
  EXPECT_EQ(send("ADD", spaces).body, "OK");
  PlaceFields accents;
  accents.feedId = "FEED-2";
  accents.name = "Z\xC3\xBCrich caf\xC3\xA9";  // Zürich café
  accents.lat = "47.1";
  EXPECT_EQ(send("ADD", accents).body, "OK");
}

TEST_P(RequestHandlerTest, ChecksumIsVerified) {
  PlaceFields f;
  std::string body = placeBody("ADD", f, kAlice);
  std::string wrong = body.substr(0, body.size() - 1) + (body.back() == '0' ? "1" : "0");
  EXPECT_EQ(handler_->userTarget(wrong).body, "ERinvalid checksum");
  EXPECT_EQ(handler_->userTarget(placeBody("ADD", f, kAlice, servertest::kFiller, "diff")).body, "ERinvalid checksum");
  EXPECT_EQ(handler_->userTarget(placeBody("ADD", f, kBob)).body, "OK") << "the right checksum of another user";
  PlaceFields shortId;
  shortId.feedId = "ab";
  shortId.lat = "46.7";
  EXPECT_EQ(send("ADD", shortId).body, "OK") << "short feed id padded by the filler";
  EXPECT_EQ(places().substr(0, 2), "OK") << "empty feed id of the download";
}

TEST_P(RequestHandlerTest, MalformedRequestsAreRefused) {
  EXPECT_EQ(handler_->userTarget("").body, "ERunknown action");
  EXPECT_EQ(handler_->userTarget("action=GET&action=GET").body, "ERmalformed request: field given twice");
  EXPECT_EQ(handler_->userTarget("action=PUT&user=x&checksum=y").body, "ERunknown action");
  EXPECT_EQ(handler_->userTarget("action=GET&user=%ZZ").body, "ERmalformed request: malformed escape");
  EXPECT_EQ(handler_->userTarget("action=GET&feed_id=&user=&checksum=").body, "ERbad user id");
}

TEST_P(RequestHandlerTest, EachUserKeepsAtMostElevenPlaces) {
  for (int i = 0; i < 11; ++i) {
    PlaceFields f;
    f.feedId = "F" + std::to_string(i);
    ASSERT_EQ(send("ADD", f).body, "OK") << i;
  }
  PlaceFields twelfth;
  twelfth.feedId = "F11";
  EXPECT_EQ(send("ADD", twelfth).body, "ERtoo many places for this user");
  EXPECT_EQ(send("EDIT", twelfth).body, "ERtoo many places for this user");
  PlaceFields edit;
  edit.feedId = "F3";
  edit.name = "still editable";
  EXPECT_EQ(send("EDIT", edit).body, "OK");
  twelfth.feedId = "BOB-1";
  EXPECT_EQ(send("ADD", twelfth, kBob).body, "OK") << "the limit is per user";
}

TEST_P(RequestHandlerTest, ConcurrentAddsOfOneUserStopAtTheLimit) {
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        PlaceFields f;
        f.feedId = "T" + std::to_string(t) + "-" + std::to_string(i);
        if (send("ADD", f).body == "OK") ++accepted;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(accepted.load(), 11);
  EXPECT_EQ(backend_->store().places().size(), 11u);
}

TEST_P(RequestHandlerTest, ScoresAreRankedAndTheRankingIsLimited) {
  using servertest::scoreBody;
  auto add = [&](const char* game, const char* score) {
    return handler_->userScore(scoreBody("ADD", game, "Bern", score, kAlice)).body;
  };
  EXPECT_EQ(add("G1", "100"), "OK1");
  EXPECT_EQ(add("G2", "150"), "OK1");
  EXPECT_EQ(add("G3", "100"), "OK2") << "ties share a position";
  EXPECT_EQ(add("G4", "-60"), "OK-1") << "below a ranking of 3";
  EXPECT_EQ(add("G1", "9999"), "OK2") << "a repeated game keeps its first score";
  EXPECT_EQ(handler_->userScore(scoreBody("ADD", "G1", "Bern", "5", kBob)).body, "ERthis game belongs to another user");
  EXPECT_EQ(add("G5", "12.5"), "ERbad score");
  EXPECT_EQ(handler_->userScore(scoreBody("GET", "", "", "", kBob)).body,
            "OK1\t150\tBern\n2\t100\tBern\n2\t100\tBern\n");
  std::string wrong = scoreBody("ADD", "G6", "Bern", "1", kAlice);
  wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
  EXPECT_EQ(handler_->userScore(wrong).body, "ERinvalid checksum");
}

TEST_P(RequestHandlerTest, PlacesSurviveAReopenWithoutNewMigrations) {
  ASSERT_EQ(send("ADD", {}).body, "OK");
  std::string before = places();
  handler_.reset();
  backend_->close();
  auto reopened = backend_->reopen();
  EXPECT_EQ(reopened->schemaVersion(), 1);
  server::RequestHandler handler(*reopened, settings());
  EXPECT_EQ(handler.userTarget(servertest::getPlacesBody(kAlice)).body, before);
}

INSTANTIATE_TEST_SUITE_P(Backends, RequestHandlerTest, testing::Values("sqlite", "postgresql"),
                         servertest::backendName);

// A store whose database is gone.
class BrokenStore : public server::Store {
 public:
  [[noreturn]] static void fail() { throw server::StoreError("SELECT secret FROM places: disk I/O error"); }
  server::WriteResult putPlace(const server::PlaceRecord&, int) override { fail(); }
  server::WriteResult deletePlace(const std::string&, const std::string&) override { fail(); }
  std::vector<server::PlaceRecord> places() override { fail(); }
  int64_t revision() override { fail(); }
  server::WriteResult addScore(const server::ScoreRecord&, int64_t&) override { fail(); }
  std::vector<server::ScoreRecord> ranking(int) override { fail(); }
  int schemaVersion() override { fail(); }
};

TEST(RequestHandlerFailure, StoreErrorsAnswerUnavailableWithoutDetails) {
  BrokenStore store;
  server::RequestHandler handler(store, {servertest::kFiller, servertest::kMix, 11, 100});
  for (const auto& body : {servertest::getPlacesBody(kAlice), placeBody("ADD", {}, kAlice),
                           servertest::scoreBody("ADD", "G1", "Bern", "5", kAlice)}) {
    auto answer = body.find("score=") != std::string::npos ? handler.userScore(body) : handler.userTarget(body);
    EXPECT_EQ(answer.httpStatus, 503);
    EXPECT_EQ(answer.body, "ERservice unavailable, please try again later");
  }
}

}  // namespace
