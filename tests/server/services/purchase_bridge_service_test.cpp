/*
 * Drives the purchase bridge through its folders: a test drops a payment file into
 * pending_purchases, runs one scan, and looks at where the file went and who was credited. A
 * credited file moves to processed and a refused one to failed, while a file whose credit could
 * not be saved stays pending for the next scan. Balances are checked in the stored record and, for
 * a character present in the world, in the live entity as well. Several tests repeat the scan or
 * deliver a payment again, because a payment id may be credited only once.
 */
#include "server/services/purchase_bridge_service.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/log.hpp"

#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/supporter_system.hpp"
#include "tests/support/blocked_store.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// Members are constructed before SetUp runs, so the world fixture is in place when the bridge root
// is asked for. Creating pending_purchases here is what gives the scan something to work on; the
// test without a folder therefore does not use this class.
class PurchaseBridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These tests write, move and delete under the bridge root, so setup stops here if the
    // environment names a bridge directory. A fatal failure in SetUp also keeps the test body from
    // running.
    ASSERT_EQ(std::getenv("KASDOR_BRIDGE_DIR"), nullptr);
    root = PurchaseBridgeService::bridge_root();
    pending = root / "pending_purchases";
    fs::create_directories(pending);
  }

  // Writes the character and, if an account is named, an account that lists just this character.
  // An empty account name leaves the character without an owner and writes no account. A failed
  // ASSERT returns from this helper only, not from the test that called it.
  void store_character(const std::string& name, const std::string& account, std::int64_t coins) {
    PlayerEntity p;
    p.owner_account = account;
    p.kasdor_coins = coins;
    ASSERT_TRUE(PersistenceService::save_player(p, name));
    if (!account.empty()) {
      AccountEntity a;
      a.username = account;
      a.character_names = Array{name};
      ASSERT_TRUE(AccountService::save_account(a));
    }
  }
  // The temporary stream closes at the end of the statement, so the content is on disk before a
  // scan starts. A file of the same name is overwritten.
  void drop(const std::string& file, const std::string& content) {
    std::ofstream(pending / file) << content;
  }
  // The file name without .json is the payment id. The amount is the same 4500 for whichever
  // package is named, so the differing credits in these tests follow from package_id. Arguments
  // are pasted into the JSON without escaping.
  void drop_payment(const std::string& id, const std::string& character,
                    const std::string& package) {
    drop(id + ".json", "{\"character_name\": \"" + character + "\", \"package_id\": \"" + package +
                           "\", \"amount_cents\": 4500}");
  }
  // -1 stands for no readable record, which keeps a missing character apart from one with 0 coins.
  std::int64_t stored_coins(const std::string& name) {
    auto p = PersistenceService::load_player(name);
    return p.found() ? p.value->kasdor_coins : -1;
  }
  std::int64_t supporter_until(const std::string& account) {
    auto a = AccountService::load_account(account);
    return a.found() ? a.value->supporter_expires_at : -1;
  }
  bool in(const char* folder, const std::string& file) { return fs::exists(root / folder / file); }

  WorldFixture fx;
  fs::path root, pending;
};

TEST_F(PurchaseBridgeTest, AnOfflineCharacterIsCreditedOnceAndItsAccountBecomesASupporter) {
  store_character("Ann", "ann_acc", 500);
  drop_payment("pay1", "Ann", "kc_500");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), 1000);
  // The fixture's clock has not moved, so the expiry must equal a grant made at START_UNIX.
  EXPECT_EQ(supporter_until("ann_acc"),
            SupporterSystem::grant(static_cast<std::int64_t>(WorldFixture::START_UNIX)));
  EXPECT_FALSE(in("pending_purchases", "pay1.json"));
  EXPECT_TRUE(in("processed", "pay1.json"));

  // The same payment delivered again is discarded.
  drop_payment("pay1", "Ann", "kc_500");
  // processed/ already holds a pay1.json from the first delivery; the second file must still leave
  // the pending folder, and the balance stays at 1000.
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), 1000);
  EXPECT_FALSE(in("pending_purchases", "pay1.json"));
}

TEST_F(PurchaseBridgeTest, ACreditedPaymentWhoseFileCouldNotBeMovedIsNotCreditedAgain) {
  store_character("Ann", "ann_acc", 0);
  // processed/ cannot be created: a plain file stands in its place.
  std::ofstream(root / "processed") << "in the way";
  drop_payment("pay2", "Ann", "kc_100");
  ScopedLogCapture capture;
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), 100);
  // The credit is saved before the move is tried, so a failed move leaves a paid file among the
  // pending ones.
  EXPECT_TRUE(in("pending_purchases", "pay2.json"));
  EXPECT_TRUE(capture.contains("PurchaseBridgeService: falha ao mover"));
  // The file is met again and must be recognised by its payment id, since its place in the pending
  // folder says nothing about whether it was credited.
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), 100);
  // With the obstacle gone, the next scan has only the move left to do.
  fs::remove(root / "processed");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), 100);
  EXPECT_TRUE(in("processed", "pay2.json"));
}

TEST_F(PurchaseBridgeTest, RefusedFilesGoToFailedAndCreditNothing) {
  struct Case {
    const char* what;
    std::string file;
    std::string content;
    const char* log_line;
  };
  store_character("Ann", "ann_acc", 0);
  // A missing name and a name of the wrong type both end up as an empty character in the log. An
  // array parses as JSON but is no object, so it is reported the same way as broken text.
  const Case cases[] = {
      {"unknown character", "p1.json", R"({"character_name": "Nobody", "package_id": "kc_100"})",
       "payment_id=p1 character='Nobody' package_id='kc_100' inválido"},
      {"unknown package", "p2.json", R"({"character_name": "Ann", "package_id": "kc_9"})",
       "package_id='kc_9' inválido"},
      {"empty name", "p3.json", R"({"package_id": "kc_100"})", "character='' package_id"},
      {"name of the wrong type", "p4.json", R"({"character_name": 5, "package_id": "kc_100"})",
       "character=''"},
      {"a JSON array", "p5.json", "[1, 2]", "JSON inválido em p5.json, movendo pra failed/."},
      {"broken text", "p6.json", "{\"character_name\": ", "JSON inválido em p6.json"},
  };
  for (const Case& c : cases) {
    drop(c.file, c.content);
    // A new capture for each case, so a line logged for an earlier file cannot satisfy this one.
    ScopedLogCapture capture;
    PurchaseBridgeService::scan_pending_purchases(fx.world);
    EXPECT_TRUE(in("failed", c.file)) << c.what;
    EXPECT_FALSE(in("pending_purchases", c.file)) << c.what;
    EXPECT_TRUE(capture.contains(c.log_line)) << c.what;
  }
  EXPECT_EQ(stored_coins("Ann"), 0);
  EXPECT_EQ(stored_coins("Nobody"), -1) << "no character record is created";
}

TEST_F(PurchaseBridgeTest, AnOnlineBuyerIsToldAtOnceAndFoundInAnyLetterCase) {
  store_character("Ann", "ann_acc", 500);
  auto c = fx.connect("Ann", tile_centre(0, 0), World::DEFAULT_FLOOR_ID, "ann_acc");
  c->session->entity->kasdor_coins = 500;
  drop_payment("pay3", "Ann", "kc_1000");
  // The payment says Ann while the session now says ANN, so the live buyer is found only if the
  // comparison ignores case.
  fx.world.connections.get(c->peer_id)->session->display_name = "ANN";
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(c->session->entity->kasdor_coins, 1500);
  EXPECT_TRUE(c->session->supporter_broadcast_active);
  EXPECT_GT(c->session->supporter_expires_at, Clock::unix_seconds_int());
  std::vector<SentMessage> sent = fx.drain_for(c->peer_id);
  // Stops the test before the indexing below can run past the end; further messages may follow
  // these three.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0].type, NetworkProtocol::SHOP_PURCHASE_RESULT);
  // The result carries the new total, 500 + 1000 = 1500, whereas the text message names only the
  // gain.
  EXPECT_EQ(sent[0].payload.get("kasdor_coins"), Variant(1500));
  EXPECT_EQ(sent[0].payload.get("supporter_seconds_left"),
            Variant(SupporterSystem::SUPPORTER_DURATION_SECONDS));
  EXPECT_EQ(sent[1].type, NetworkProtocol::SYSTEM_MESSAGE);
  EXPECT_EQ(sent[1].payload.get("text"), Variant("Purchase confirmed! +1000 Kasdor Coins."));
  EXPECT_EQ(sent[2].type, NetworkProtocol::PLAYER_SUPPORTER_STATE);
  EXPECT_EQ(sent[2].payload.get("is_supporter"), Variant(true));
}

TEST_F(PurchaseBridgeTest, AGhostsLaterSaveKeepsTheCredit) {
  store_character("Gus", "gus_acc", 500);
  auto ghost = fx.add_ghost("Gus", tile_centre(0, 0));
  ghost->session->entity->kasdor_coins = 500;
  drop_payment("pay4", "Gus", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(ghost->session->entity->kasdor_coins, 600);
  // A save writes the live balance over the stored one. Had the scan raised only the record, this
  // save would put the old 500 back and the purchase would be lost.
  ASSERT_TRUE(PersistenceService::save_character(fx.world, *ghost->session));
  EXPECT_EQ(stored_coins("Gus"), 600);
}

TEST_F(PurchaseBridgeTest, WithoutAnAccountCoinsAreCreditedAndNoStatusIsGranted) {
  // With no owner there is no account to hold a supporter expiry; the coins must not depend on
  // one.
  store_character("Solo", "", 0);
  drop_payment("pay5", "Solo", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Solo"), 100);
}

TEST_F(PurchaseBridgeTest, OtherNamesAndFoldersAreLeftAlone) {
  store_character("Ann", "ann_acc", 0);
  // A folder whose name ends in .json shows that the ending alone does not make an entry a
  // payment.
  fs::create_directories(pending / "sub.json");
  // The content is a valid purchase, so only the file's ending keeps it from being credited.
  drop("draft.tmp", R"({"character_name": "Ann", "package_id": "kc_100"})");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_TRUE(fs::is_directory(pending / "sub.json"));
  EXPECT_TRUE(in("pending_purchases", "draft.tmp"));
  EXPECT_EQ(stored_coins("Ann"), 0);
}

TEST_F(PurchaseBridgeTest, TheLiveBalanceGainsThePackageWhateverTheSaveHolds) {
  store_character("Ann", "ann_acc", 500);
  auto c = fx.connect("Ann", tile_centre(0, 0), World::DEFAULT_FLOOR_ID, "ann_acc");
  // Coins the live character holds that its save does not yet.
  c->session->entity->kasdor_coins = 700;
  drop_payment("pay6", "Ann", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  // 700 + 100 = 800, in the record too. Working from the saved 500 would give 600 and drop the 200
  // coins not saved yet.
  EXPECT_EQ(c->session->entity->kasdor_coins, 800);
  EXPECT_EQ(stored_coins("Ann"), 800);
}

TEST_F(PurchaseBridgeTest, ABalanceAtTheTopIsRefusedNotWrapped) {
  // Only 10 coins fit below the limit, so adding 100 would overflow. Signed overflow is undefined
  // in C++, which means the check has to come before the addition.
  store_character("Ann", "ann_acc", INT64_MAX - 10);
  drop_payment("pay7", "Ann", "kc_100");
  ScopedLogCapture capture;
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(stored_coins("Ann"), INT64_MAX - 10);
  EXPECT_TRUE(in("failed", "pay7.json"));
}

TEST_F(PurchaseBridgeTest, HostileNamesAndFilesCreditNothingAndMoveNothingElse) {
  store_character("Ann", "ann_acc", 0);
  // The folder has to exist for a path such as ../players/Ann to lead anywhere; without it the
  // refusal below would prove little.
  fs::create_directories(DatabaseService::root() / "players");
  ScopedLogCapture capture;
  drop_payment("up", "../players/Ann", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_TRUE(in("failed", "up.json"));
  EXPECT_EQ(stored_coins("Ann"), 0);

  // Control bytes in a name reach the log escaped, on one line.
  drop("ctl.json", "{\"character_name\": \"Eve\\n[INFO] forged\", \"package_id\": \"kc_1\"}");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_TRUE(capture.contains("character='Eve\\x0a[INFO] forged'"));
  EXPECT_FALSE(capture.contains("Eve\n"));

  // A pipe is neither waited on nor read nor moved.
  ASSERT_EQ(::mkfifo((pending / "pipe.json").c_str(), 0600), 0);
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_TRUE(fs::is_fifo(pending / "pipe.json"));
  EXPECT_FALSE(in("failed", "pipe.json"));
}

TEST_F(PurchaseBridgeTest, TwoRefusedFilesOfOneNameAreBothKept) {
  ScopedLogCapture capture;
  drop("twice.json", "first [");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  // The name is free again because the first file was moved. In failed/ it is taken, so the second
  // file gets .1 added instead of replacing the first.
  drop("twice.json", "second [");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_FALSE(in("pending_purchases", "twice.json"));
  auto read = [](const fs::path& f) {
    std::ifstream in(f);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(root / "failed" / "twice.json"), "first [");
  EXPECT_EQ(read(root / "failed" / "twice.json.1"), "second [");
}

TEST_F(PurchaseBridgeTest, ALiveBuyersFailedSaveCreditsOnceBeforeOrAfterItsJournal) {
  store_character("Ann", "ann_acc", 500);
  auto c = fx.connect("Ann", tile_centre(0, 0), World::DEFAULT_FLOOR_ID, "ann_acc");
  c->session->entity->kasdor_coins = 500;
  ScopedLogCapture capture;
  {
    // Not written: nothing changes, the file waits for the next scan.
    BlockedStore blocked;
    drop_payment("pay8", "Ann", "kc_100");
    PurchaseBridgeService::scan_pending_purchases(fx.world);
    EXPECT_EQ(c->session->entity->kasdor_coins, 500);
    EXPECT_TRUE(in("pending_purchases", "pay8.json"));
    // The buyer must not be told of a credit that was not saved.
    EXPECT_TRUE(fx.drain_for(c->peer_id).empty());
  }
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(c->session->entity->kasdor_coins, 600);
  EXPECT_EQ(stored_coins("Ann"), 600);
  EXPECT_TRUE(in("processed", "pay8.json"));

  // Committed, but one record of the group cannot be put in place yet: the journal finishes it,
  // so the live credit stays and the payment counts as credited.
  const fs::path payments = fx.store.table_dir(PurchaseBridgeService::PAYMENTS_TABLE);
  // Replaces the payments table's folder with a plain file, so the payment record has no place to
  // go while the character's record still does.
  fs::remove_all(payments);
  std::ofstream(payments) << "in the way";
  drop_payment("pay9", "Ann", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_EQ(c->session->entity->kasdor_coins, 700);
  EXPECT_EQ(stored_coins("Ann"), 700);
  EXPECT_TRUE(in("processed", "pay9.json"));
  fs::remove(payments);
  // Delivers the same payment once more, now that the table can be written. It must count as
  // credited, although its record could not be put in place the first time.
  drop_payment("pay9", "Ann", "kc_100");
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  // Saving the live character shows that neither copy gained a second 100.
  ASSERT_TRUE(PersistenceService::save_character(fx.world, *c->session));
  EXPECT_EQ(c->session->entity->kasdor_coins, 700);
  EXPECT_EQ(stored_coins("Ann"), 700);
  EXPECT_TRUE(DatabaseService::record_exists(PurchaseBridgeService::PAYMENTS_TABLE, "pay9"));
}

// A plain TEST, because the fixture class would create the very folder whose absence is being
// checked.
TEST(PurchaseBridgeWithoutFolder, AScanDoesNothingAndCreatesNothing) {
  WorldFixture fx;
  const fs::path root = PurchaseBridgeService::bridge_root();
  PurchaseBridgeService::scan_pending_purchases(fx.world);
  EXPECT_FALSE(fs::exists(root));
}

} // namespace
} // namespace kasdor
