/*
 * Converts guilds, their members and their log lines between stored values and typed records, and
 * builds the dictionaries sent to players. Reading fills the fields and then compares the stored
 * value with the form this code writes; when they differ, the original is kept beside the record.
 * Writing starts from that original if there is one and sets just the changed fields on it,
 * otherwise it builds the dictionary afresh. Guilds do this for themselves and hand their members
 * and log lines to the same mechanism, so an oddly shaped line is preserved inside an otherwise
 * regular guild.
 */
#include "shared/entities/guild_record.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "shared/entities/record_fields.hpp"

namespace kasdor {

namespace {

using Type = Variant::Type;
using record_fields::in_written_form;
using record_fields::take;

// Key order and types here must match what to_value writes for the same record. A field added to
// one belongs in the other at the same place, or freshly written records would be taken for
// foreign ones and carry a stored form.
constexpr std::array<record_fields::WrittenField, 4> LOG_ENTRY_FORM = {{
    {"action", Type::STRING},
    {"actor_name", Type::STRING},
    {"target_name", Type::STRING},
    {"timestamp", Type::REAL},
}};

constexpr std::array<record_fields::WrittenField, 3> MEMBER_FORM = {{
    {"name", Type::STRING},
    {"rank", Type::INT},
    {"joined_at", Type::REAL},
}};

// Members and log are checked just for being arrays; a deviation inside an element is kept by that
// element's own stored form.
constexpr std::array<record_fields::WrittenField, 8> GUILD_FORM = {{
    {"guild_id", Type::INT},
    {"name", Type::STRING},
    {"abbreviation", Type::STRING},
    {"shield_color", Type::COLOR},
    {"leader_name", Type::STRING},
    {"created_at", Type::REAL},
    {"members", Type::ARRAY},
    {"log", Type::ARRAY},
}};

// The stored form to keep beside a record read from `stored`: none when the record writes it
// back the same by itself.
template <std::size_t N>
StoredForm keep_unless_written(const Variant& stored,
                               const std::array<record_fields::WrittenField, N>& form) {
  if (stored.is_dictionary() && in_written_form(stored.as_dictionary(), form))
    return {};
  return StoredForm{std::make_shared<const Variant>(stored)};
}

// Lets the readers treat a non-dictionary as one without keys, so their fields keep the defaults.
// The empty dictionary is static because a reference to it is returned.
const Dictionary& fields_of(const Variant& stored) {
  static const Dictionary none;
  return stored.is_dictionary() ? stored.as_dictionary() : none;
}

template <class Record> std::vector<Record> list_of(const Dictionary& d, std::string_view key) {
  std::vector<Record> out;
  const Variant& v = d.get(key);
  if (!v.is_array())
    return out;
  out.reserve(v.as_array().size());
  // Makes one record per element, even for one that is no dictionary, so that writing the list
  // back keeps it at its position.
  for (const Variant& e : v.as_array())
    out.push_back(Record::from_value(e));
  return out;
}

template <class Record> Array values_of(const std::vector<Record>& list) {
  Array out;
  out.reserve(list.size());
  for (const Record& r : list)
    out.push_back(r.to_value());
  return out;
}

// A record kept in its stored form: the stored dictionary with every field that no longer reads
// as it did set again; a stored value that is no dictionary stays as it is.
template <class Record, class SetChanged>
Variant restored(const Record& record, SetChanged set_changed) {
  // Callers must have checked that a stored form is present, as the pointer is followed without a
  // test.
  const Variant& stored = *record.stored_form.value;
  if (!stored.is_dictionary())
    return stored;
  Dictionary d = stored.as_dictionary();
  // Reading the original again gives the values the fields started with, so no change flags are
  // needed. A rank stored as the text "2" reads as 0: while rank stays 0 the text is left alone,
  // and setting rank to 1 replaces it with the number 1.
  Record as_read = Record::from_value(stored);
  set_changed(d, as_read);
  return d;
}

} // namespace

bool StoredForm::operator==(const StoredForm& other) const {
  // Covers two empty forms and copies that share one value, sparing the deep comparison below.
  if (value == other.value)
    return true;
  return value && other.value && *value == *other.value;
}

GuildLogEntry GuildLogEntry::from_value(const Variant& stored) {
  GuildLogEntry e;
  const Dictionary& d = fields_of(stored);
  take(d, "action", e.action);
  take(d, "actor_name", e.actor_name);
  take(d, "target_name", e.target_name);
  take(d, "timestamp", e.timestamp);
  e.stored_form = keep_unless_written(stored, LOG_ENTRY_FORM);
  return e;
}

Variant GuildLogEntry::to_value() const {
  if (stored_form) {
    return restored(*this, [&](Dictionary& d, const GuildLogEntry& was) {
      if (was.action != action)
        d.set("action", action);
      if (was.actor_name != actor_name)
        d.set("actor_name", actor_name);
      if (was.target_name != target_name)
        d.set("target_name", target_name);
      if (was.timestamp != timestamp)
        d.set("timestamp", timestamp);
    });
  }
  return Dictionary(Dictionary::DISTINCT, {{"action", action},
                                           {"actor_name", actor_name},
                                           {"target_name", target_name},
                                           {"timestamp", timestamp}});
}

// A member created in code has no stored form and so counts as a member.
bool GuildMember::is_entry() const { return !stored_form || stored_form.value->is_dictionary(); }

GuildMember GuildMember::from_value(const Variant& stored) {
  GuildMember m;
  const Dictionary& d = fields_of(stored);
  take(d, "name", m.name);
  take(d, "rank", m.rank);
  take(d, "joined_at", m.joined_at);
  m.stored_form = keep_unless_written(stored, MEMBER_FORM);
  return m;
}

Variant GuildMember::to_value() const {
  if (stored_form) {
    return restored(*this, [&](Dictionary& d, const GuildMember& was) {
      if (was.name != name)
        d.set("name", name);
      if (was.rank != rank)
        d.set("rank", rank);
      if (was.joined_at != joined_at)
        d.set("joined_at", joined_at);
    });
  }
  return Dictionary(Dictionary::DISTINCT,
                    {{"name", name}, {"rank", rank}, {"joined_at", joined_at}});
}

// Online state, level, vocation and last-seen time are not part of the member record, so the
// caller supplies them at the time of sending.
Dictionary GuildMember::view(bool online, std::int64_t level, std::int64_t vocation,
                             double last_seen_at) const {
  return Dictionary(Dictionary::DISTINCT, {{"name", name},
                                           {"rank", rank},
                                           {"joined_at", joined_at},
                                           {"online", online},
                                           {"level", level},
                                           {"vocation", vocation},
                                           {"last_seen_at", last_seen_at}});
}

bool GuildEntry::is_entry() const { return !stored_form || stored_form.value->is_dictionary(); }

GuildEntry GuildEntry::from_value(const Variant& stored) {
  GuildEntry g;
  const Dictionary& d = fields_of(stored);
  take(d, "guild_id", g.guild_id);
  take(d, "name", g.name);
  take(d, "abbreviation", g.abbreviation);
  take(d, "shield_color", g.shield_color);
  take(d, "leader_name", g.leader_name);
  take(d, "created_at", g.created_at);
  g.members = list_of<GuildMember>(d, "members");
  g.log = list_of<GuildLogEntry>(d, "log");
  g.stored_form = keep_unless_written(stored, GUILD_FORM);
  return g;
}

Variant GuildEntry::to_value() const {
  if (stored_form) {
    return restored(*this, [&](Dictionary& d, const GuildEntry& was) {
      if (was.guild_id != guild_id)
        d.set("guild_id", guild_id);
      if (was.name != name)
        d.set("name", name);
      if (was.abbreviation != abbreviation)
        d.set("abbreviation", abbreviation);
      if (was.shield_color != shield_color)
        d.set("shield_color", shield_color);
      if (was.leader_name != leader_name)
        d.set("leader_name", leader_name);
      if (was.created_at != created_at)
        d.set("created_at", created_at);
      // The list read again from the original equals this one until a member is changed, added,
      // removed or moved. Then the whole array is written anew, yet untouched members still give
      // back their own stored form.
      if (was.members != members)
        d.set("members", values_of(members));
      if (was.log != log)
        d.set("log", values_of(log));
    });
  }
  Dictionary d;
  d.reserve(GUILD_FORM.size());
  d.append(Dictionary::DISTINCT, "guild_id", guild_id);
  d.append(Dictionary::DISTINCT, "name", name);
  d.append(Dictionary::DISTINCT, "abbreviation", abbreviation);
  d.append(Dictionary::DISTINCT, "shield_color", shield_color);
  d.append(Dictionary::DISTINCT, "leader_name", leader_name);
  d.append(Dictionary::DISTINCT, "created_at", created_at);
  d.append(Dictionary::DISTINCT, "members", values_of(members));
  d.append(Dictionary::DISTINCT, "log", values_of(log));
  return d;
}

Dictionary GuildEntry::payload(const Array& member_views, std::int64_t max_members,
                               std::size_t log_shown, std::int64_t viewer_rank,
                               std::int64_t viewer_coins) const {
  Array newest;
  const std::size_t shown = std::min(log.size(), log_shown);
  newest.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i)
    newest.push_back(log[i].to_value());
  return Dictionary(Dictionary::DISTINCT,
                    {{"ok", true},
                     {"in_guild", true},
                     {"reason", ""},
                     {"guild_id", guild_id},
                     {"name", name},
                     {"abbreviation", abbreviation},
                     {"shield_color", shield_color},
                     {"leader_name", leader_name},
                     {"members", member_views},
                     {"member_count", static_cast<std::int64_t>(member_views.size())},
                     {"max_members", max_members},
                     {"log", std::move(newest)},
                     {"guild_rank", viewer_rank},
                     {"kasdor_coins", viewer_coins}});
}

// Readers must test in_guild first, since the other guild keys are absent here. Id 0 cannot be
// mistaken for a guild numbered from the default start of 1.
Dictionary GuildEntry::no_guild_payload() {
  return Dictionary(Dictionary::DISTINCT, {{"ok", true}, {"in_guild", false}, {"guild_id", 0}});
}

Dictionary GuildEntry::tag(std::int64_t entity_id) const {
  return Dictionary(Dictionary::DISTINCT, {{"entity_id", entity_id},
                                           {"in_guild", true},
                                           {"abbreviation", abbreviation},
                                           {"shield_color", shield_color}});
}

// Has the same four keys as tag(), so a receiver can overwrite an earlier tag with it.
Dictionary GuildEntry::untagged(std::int64_t entity_id) {
  return Dictionary(Dictionary::DISTINCT, {{"entity_id", entity_id},
                                           {"in_guild", false},
                                           {"abbreviation", ""},
                                           {"shield_color", Color{}}});
}

// The counter is taken as stored, not worked out from the guilds. This outer record keeps no
// stored form, so further top-level keys are not written back.
GuildsRecord GuildsRecord::from_dict(const Dictionary& stored) {
  GuildsRecord r;
  r.guilds = list_of<GuildEntry>(stored, "guilds");
  take(stored, "next_guild_id", r.next_guild_id);
  return r;
}

Dictionary GuildsRecord::to_dict() const { return stored_record(values_of(guilds), next_guild_id); }

// Takes the array by value and moves it in, so a caller that is done with its array can hand it
// over without a copy.
Dictionary GuildsRecord::stored_record(Array guilds, std::int64_t next_guild_id) {
  return Dictionary(Dictionary::DISTINCT,
                    {{"guilds", std::move(guilds)}, {"next_guild_id", next_guild_id}});
}

// The id comes from the invite but the name and abbreviation from the argument, so the caller must
// pass the guild that the invite refers to.
Dictionary GuildInvite::invitation(const GuildEntry& guild) const {
  return Dictionary(Dictionary::DISTINCT, {{"guild_id", guild_id},
                                           {"guild_name", guild.name},
                                           {"guild_abbreviation", guild.abbreviation},
                                           {"inviter_name", inviter_name}});
}

} // namespace kasdor
