/*
 * Checks how market offers and the whole market record are read, changed and written back without
 * altering what was stored. An offer in the usual form is written from its fields alone; one that
 * differs keeps its stored dictionary, and changes are laid over it. Each offer also keeps its
 * encoded bytes, which copies share and the record joins into its offer list, so a change to one
 * offer leaves the others' bytes in use. Comparisons by address show the sharing, those by content
 * the result.
 */
#include "shared/entities/market_record.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/message_pack_codec.hpp"
#include "tests/support/dictionary_edits.hpp"

namespace kasdor {
namespace {

using testing::with;
using testing::without;

// Compared as bytes: types and key order count, and a NaN is not equal to itself.
std::string bytes(const Variant& v) { return MessagePackCodec::encode(v); }

// Gives the ten keys in the order and with the types the fields are written in. Tests that need a
// deviating entry edit the result.
Dictionary written(std::int64_t id) {
  return Dictionary{{"offer_id", id},        {"owner_name", "Ann"},  {"offer_type", "sell"},
                    {"item_name", "Dagger"}, {"quantity", 4},        {"remaining", 3},
                    {"unit_price", 25},      {"created_at", 1000.5}, {"expires_at", 605800.5},
                    {"status", "active"}};
}

TEST(MarketOffer, EveryStoredEntryComesBackAsItWasWritten) {
  Dictionary reordered{{"status", "active"}};
  // Stops one short of the end because the last key, status, has already been put first.
  for (std::size_t i = 0; i + 1 < written(1).size(); ++i)
    reordered.set(written(1).key_at(i), written(1).value_at(i));
  struct Case {
    const char* what;
    Dictionary stored;
    // Whether the offer must hold on to its dictionary because its fields alone could not
    // reproduce it.
    bool kept_as_stored;
    std::int64_t offer_id;
    std::int64_t remaining;
    double created_at;
  };
  // A missing id or one stored as a real reads as -1, and a remaining stored as text reads as 0. A
  // whole-number creation time reads well as 1000.0, but writing it from the field would make it a
  // real, so the entry is kept as stored. NaN in the right place with the right type needs no such
  // keeping.
  const Case cases[] = {
      {"the form the server writes", written(1), false, 1, 3, 1000.5},
      {"a NaN expiry in that form", with(written(1), "expires_at", std::nan("")), false, 1, 3,
       1000.5},
      {"keys in another order", reordered, true, 1, 3, 1000.5},
      {"a key of its own", with(written(1), "note", "hand-made"), true, 1, 3, 1000.5},
      {"no id", without(written(1), "offer_id"), true, -1, 3, 1000.5},
      {"no creation time", without(written(1), "created_at"), true, 1, 3, 0.0},
      {"a whole-number creation time", with(written(1), "created_at", 1000), true, 1, 3, 1000.0},
      {"remaining as text", with(written(1), "remaining", "3"), true, 1, 0, 1000.5},
      {"an id as a real", with(written(1), "offer_id", 1.0), true, -1, 3, 1000.5},
      {"nothing at all", Dictionary{}, true, -1, 0, 0.0},
  };
  for (const Case& c : cases) {
    const MarketOffer offer = MarketOffer::from_dict(c.stored);
    EXPECT_EQ(offer.stored_form != nullptr, c.kept_as_stored) << c.what;
    EXPECT_EQ(offer.offer_id, c.offer_id) << c.what;
    EXPECT_EQ(offer.remaining, c.remaining) << c.what;
    EXPECT_EQ(offer.created_at, c.created_at) << c.what;
    // Holds for the unreadable values as well: the text "3" is written again, not the 0 that was
    // read for it.
    EXPECT_EQ(bytes(offer.to_dict()), bytes(c.stored)) << c.what;
  }
}

TEST(MarketOffer, AChangedEntryIsWrittenWithOnlyTheChangeInPlace) {
  const Dictionary stored = with(with(written(7), "note", "kept"), "owner_name", "ANN");
  MarketOffer offer = MarketOffer::from_dict(stored);
  offer.remaining = 1;
  // The note and the owner's spelling must stay, and remaining must keep its position among the
  // keys.
  EXPECT_EQ(bytes(offer.to_dict()), bytes(with(stored, "remaining", 1)));
  offer.status = "completed";
  EXPECT_EQ(bytes(offer.to_dict()),
            bytes(with(with(stored, "remaining", 1), "status", "completed")));

  // A key that was missing is added at the end, as setting it on the entry would.
  MarketOffer sparse = MarketOffer::from_dict(Dictionary{{"offer_id", 2}, {"remaining", 2}});
  // Fields that are merely at their defaults, such as the owner's name, must not turn up in the
  // output; only the changed status joins the two stored keys.
  sparse.status = "expired";
  EXPECT_EQ(bytes(sparse.to_dict()),
            bytes(Dictionary{{"offer_id", 2}, {"remaining", 2}, {"status", "expired"}}));

  // This offer has no stored dictionary behind it, so the change is written from the fields.
  MarketOffer plain = MarketOffer::from_dict(written(3));
  plain.remaining = 2;
  EXPECT_EQ(bytes(plain.to_dict()), bytes(with(written(3), "remaining", 2)));
}

// The kept bytes are what the encoder writes for to_dict(), are shared by copies, and are made
// again for a copy in which any field differs, whichever field it is.
TEST(MarketOffer, KeptBytesAreTheEntryUntilAFieldChanges) {
  const MarketOffer offer = MarketOffer::from_dict(written(1));
  // The reference stays useful only while offer lives unchanged, which is why offer is const and
  // the cases below work on copies.
  const std::string& first = offer.encoded().bytes();
  EXPECT_EQ(first, bytes(offer.to_dict()));
  const MarketOffer copy = offer;
  // Addresses are compared, since equal content would also pass if the copy had encoded itself
  // again.
  EXPECT_EQ(&copy.encoded().bytes(), &first) << "copies share the bytes";
  // The left side has its bytes made already and the right side has not, so equality must look at
  // the fields alone.
  EXPECT_EQ(offer, MarketOffer::from_dict(written(1))) << "kept bytes are no part of the value";

  struct Case {
    const char* what;
    void (*change)(MarketOffer&);
  };
  const Case cases[] = {
      {"remaining", [](MarketOffer& o) { o.remaining = 1; }},
      {"status", [](MarketOffer& o) { o.status = "completed"; }},
      {"owner", [](MarketOffer& o) { o.owner_name = "Cid"; }},
      {"price", [](MarketOffer& o) { o.unit_price = 26; }},
      {"expiry", [](MarketOffer& o) { o.expires_at = 7.0; }},
      {"stored form",
       [](MarketOffer& o) { o = MarketOffer::from_dict(with(written(1), "note", "x")); }},
  };
  for (const Case& c : cases) {
    // The copy starts out sharing the original's bytes. Nothing announces the change that follows,
    // so encoded() has to notice by itself that the fields no longer match.
    MarketOffer changed = offer;
    c.change(changed);
    EXPECT_EQ(changed.encoded().bytes(), bytes(changed.to_dict())) << c.what;
    // Shows that the change really alters the encoding; without this a case that changed nothing
    // would pass.
    EXPECT_NE(changed.encoded().bytes(), first) << c.what;
    EXPECT_EQ(offer.encoded().bytes(), bytes(offer.to_dict())) << c.what;
  }
}

// The record's offer list is joined from the offers' kept bytes: the active ones in order, as
// the store writes them; after a change of one offer on a copy only that offer is made anew.
TEST(MarketRecord, TheOfferListIsJoinedFromEachOffersKeptBytes) {
  // Of the four offers the second has expired, so the joined list holds 1, 3 and 4. The third has
  // a note and so brings a stored form into the mix.
  MarketRecord r = MarketRecord::from_dict(
      Dictionary{{"offers", Array{written(1), with(written(2), "status", "expired"),
                                  with(written(3), "note", "x"), written(4)}},
                 {"history", Array{Dictionary{{"total", 3}}}},
                 {"next_offer_id", 5}});
  const EncodedValue list = r.encoded_offers();
  EXPECT_EQ(list.bytes(), bytes(r.to_dict().get("offers")));
  // to_dict() can take the list already joined, and must then give the same bytes as when it
  // builds the list itself.
  EXPECT_EQ(bytes(r.to_dict(list)), bytes(r.to_dict()));

  MarketRecord next = r;
  // Index 3 is the offer with id 4: the expired one still has its place in the vector and is left
  // out only in writing.
  next.offers[3].remaining = 1;
  EXPECT_EQ(next.encoded_offers().bytes(), bytes(next.to_dict().get("offers")));
  // The same address means that the copied record reused these bytes and did not encode the
  // untouched offers again.
  EXPECT_EQ(&next.offers[0].encoded().bytes(), &r.offers[0].encoded().bytes());
  EXPECT_EQ(&next.offers[2].encoded().bytes(), &r.offers[2].encoded().bytes());
  EXPECT_NE(&next.offers[3].encoded().bytes(), &r.offers[3].encoded().bytes());
  EXPECT_EQ(r.encoded_offers().bytes(), list.bytes()) << "the record copied from is as it was";
}

TEST(MarketRecord, ReadsDefaultsAndWritesOnlyActiveOffers) {
  const Dictionary ended = with(written(2), "status", "expired");
  const Dictionary odd = with(written(3), "note", "x");
  const MarketRecord r =
      MarketRecord::from_dict(Dictionary{{"extra", 1},
                                         {"offers", Array{written(1), 7, ended, "offer", odd}},
                                         {"history", Array{5, Dictionary{{"total", 3}}}},
                                         {"next_offer_id", 9.0}});
  // Of five entries the 7 and the "offer" text are dropped. The expired offer is still read, so
  // three remain.
  ASSERT_EQ(r.offers.size(), 3u) << "entries that are no dictionaries are no offers";
  EXPECT_EQ(r.offers[1].status, "expired");
  EXPECT_EQ(r.next_offer_id, 1) << "a real is no id";
  // Writing is stricter than for a single offer: the record's own extra key is gone and the
  // expired offer is left out. History passes through as it is, with the stray 5, and the rejected
  // 9.0 is replaced by the default 1.
  EXPECT_EQ(bytes(r.to_dict()), bytes(Dictionary{{"offers", Array{written(1), odd}},
                                                 {"history", Array{5, Dictionary{{"total", 3}}}},
                                                 {"next_offer_id", 1}}));

  // A wrong container type empties only its own list; the valid next id beside it is still read.
  const MarketRecord none = MarketRecord::from_dict(
      Dictionary{{"offers", Dictionary{}}, {"history", "none"}, {"next_offer_id", 12}});
  EXPECT_TRUE(none.offers.empty());
  EXPECT_TRUE(none.history.empty());
  EXPECT_EQ(none.next_offer_id, 12);
  EXPECT_EQ(MarketRecord::from_dict(Dictionary{}), MarketRecord{});
}

} // namespace
} // namespace kasdor
