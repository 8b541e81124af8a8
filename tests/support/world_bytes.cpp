/*
 * Builds whole files as byte strings in a RecordBytes, from the spec structs and a version number.
 * A record is its integer count and integers, its text count and texts, then its lists, each
 * headed by its length. A member the version lacks is left out and the count before it lowered to
 * match, since nothing else marks the gap. Events nest: AppendEvents, AppendEvent, AppendPage and
 * AppendAct each write one level and call the next.
 */
#include "tests/support/world_bytes.h"

// With type 3, ints {7} and no texts or goods, version 84 gives 1 3 0, 1 7, 0, 0. Version 83 ends
// one word earlier, because the goods list's length is left out too.
void AppendAct(RecordBytes& out, const ActSpec& a, int version) {
  out.I32(1).I32(a.type).I32(0);
  out.I32(static_cast<int32_t>(a.ints.size()));
  for (int32_t v : a.ints) out.I32(v);
  out.I32(static_cast<int32_t>(a.texts.size()));
  for (const std::string& t : a.texts) out.I32(0).I32(1).Text(t);
  if (version >= 84) {
    out.I32(static_cast<int32_t>(a.goods.size()));
    for (int32_t g : a.goods) out.I32(1).I32(g).I32(0);
  }
}

namespace {
void AppendPage(RecordBytes& out, const PageSpec& p, int version) {
  // This count must match what the loop writes: 14 members, or 13 when kPresence (index 11) is
  // skipped.
  out.I32(version >= 90 ? 14 : 13);
  for (int i = 0; i < 14; ++i)
    if (i != PageSpec::kPresence || version >= 90) out.I32(p.f[static_cast<size_t>(i)]);
  if (version >= 71)
    out.I32(1).Text(p.special);
  else
    out.I32(0);
  out.I32(static_cast<int32_t>(p.acts.size()));
  for (const ActSpec& a : p.acts) AppendAct(out, a, version);
}

void AppendEvents(RecordBytes& out, const std::vector<EventSpec>& list, int version) {
  out.I32(static_cast<int32_t>(list.size()));
  for (const EventSpec& e : list) AppendEvent(out, e, version);
}
}  // namespace

void AppendEvent(RecordBytes& out, const EventSpec& e, int version) {
  // Before 72 held and holder drop out of the middle, so var directly follows y.
  if (version >= 72)
    out.I32(6).I32s({e.x, e.y, e.held, e.holder, e.var, e.ran});
  else
    out.I32(4).I32s({e.x, e.y, e.var, e.ran});
  out.I32(1).Text(e.name);
  out.I32(static_cast<int32_t>(e.pages.size()));
  for (const PageSpec& p : e.pages) AppendPage(out, p, version);
}

std::string StageFileBytes(const StageSpec& s, int version) {
  RecordBytes out;
  out.I32(version);
  if (version >= 83)
    out.I32(9).I32s({s.width, s.height, s.stride, s.bits, s.placeGroup, s.reward, s.replayReward, s.ex, s.replayEx});
  else
    out.I32(6).I32s({s.width, s.height, s.stride, s.bits, s.placeGroup, s.reward});
  out.I32(2).Text(s.name).Text(s.bgm);
  out.I32(static_cast<int32_t>(s.tiles.size()));
  for (int32_t t : s.tiles) out.I32(t);

  // A lambda because the list's place depends on the version: before the units from 102, after the
  // event templates in older files. Exactly one of the two calls runs.
  auto groups = [&] {
    out.I32(static_cast<int32_t>(s.groups.size()));
    for (const GroupSpec& g : s.groups) {
      out.I32(2).I32(g.x).I32(g.y).I32(1).Text(g.name);
      out.I32(static_cast<int32_t>(g.cells.size()));
      for (auto [x, y] : g.cells) out.I32(x).I32(y);
    }
  };
  auto targets = [&](const std::vector<TargetSpec>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    for (const TargetSpec& t : list) {
      // Before 79 a target has no group, x or y, so dest comes third instead of sixth.
      if (version >= 79)
        out.I32(6).I32s({t.kind, t.unit, t.group, t.x, t.y, t.dest});
      else
        out.I32(3).I32s({t.kind, t.unit, t.dest});
      out.I32(1).Text(t.text);
    }
  };

  if (version >= 102) groups();
  out.I32(static_cast<int32_t>(s.units.size()));
  for (const UnitSpec& u : s.units) {
    out.I32(4).I32s({u.enemy, u.x, u.y, u.group}).I32(0);
    out.I32(static_cast<int32_t>(u.ai.size()));
    for (const auto& a : u.ai) out.I32(5).I32s({a[0], a[1], a[2], a[3], a[4]}).I32(0);
  }
  AppendEvents(out, s.events, version);
  AppendEvents(out, s.templates, version);
  if (version < 102) groups();
  targets(s.victory);
  targets(s.defeat);
  // Below 78 not even a zero length is written; the file ends after the defeat targets.
  if (version >= 78) targets(s.other);
  return out.bytes();
}

std::string WorldMapFileBytes(const WorldSpec& w, int version) {
  RecordBytes out;
  out.I32(version);
  out.I32(8).I32s({w.width, w.height, w.stride, w.bits, w.startX, w.startY, w.backColor, w.showPicture});
  out.I32(2).Text(w.name).Text(w.picture);
  out.I32(static_cast<int32_t>(w.kinds.size()));
  for (const ChipKindSpec& k : w.kinds) out.I32(3).I32s({k.extra, k.blocked, k.cell}).I32(2).Text(k.name).Text(k.text);
  out.I32(static_cast<int32_t>(w.tiles.size()));
  for (int32_t t : w.tiles) out.I32(t);
  auto nodes = [&](const std::vector<NodeSpec>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    for (const NodeSpec& n : list) {
      out.I32(2).I32(n.x).I32(n.y).I32(1).Text(n.name);
      out.I32(static_cast<int32_t>(n.entries.size()));
      for (const EntrySpec& e : n.entries) {
        // Before 96 the entry lacks its first member, so the loop starts at index 1 and writes 9
        // values.
        out.I32(version >= 96 ? 10 : 9);
        for (size_t i = version >= 96 ? 0 : 1; i < 10; ++i) out.I32(e.f[i]);
        out.I32(1).Text(e.stageFile);
      }
    }
  };
  nodes(w.nodes);
  nodes(w.templates);
  return out.bytes();
}

std::string ProgressFileBytes(const SaveSpec& s, int version) {
  RecordBytes out;
  out.I32(version);
  // The first version of each member; 0 = every version.
  const int since[14] = {0, 0, 0, 0, 0, 85, 0, 324, 324, 324, 324, 100, 0, 0};
  int n = 0;
  // Each comparison adds 0 or 1, so n equals the number of members the loop below writes: 8 below
  // version 85, 9 from 85, 10 from 100 and all 14 from 324.
  for (int k : since) n += version >= k;
  out.I32(n);
  for (size_t i = 0; i < 14; ++i)
    if (version >= since[i]) out.I32(s.f[i]);
  if (version >= 77) {
    out.I32(4);
    for (const std::string& b : s.bgm) out.Text(b);
  } else {
    out.I32(0);
  }
  auto stacks = [&](const std::vector<std::pair<int32_t, int32_t>>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    for (auto [item, count] : list) out.I32(2).I32(item).I32(count).I32(0);
  };
  auto units = [&](const std::vector<std::string>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    // Units go in as ready-made bytes, so the version has no effect on their layout; the caller
    // must supply records that fit it.
    for (const std::string& u : list) out.Raw(u);
  };
  auto ints = [&](const std::vector<int32_t>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    for (int32_t v : list) out.I32(v);
  };
  stacks(s.items);
  if (version >= 103) stacks(s.shop);
  units(s.hire);
  units(s.fallen);
  ints(s.reserved);
  ints(s.clear);
  ints(s.var);
  return out.bytes();
}

std::string SaveFileBytes(const SaveSpec& s, int version) {
  RecordBytes out;
  // The progress part already starts with the version word, so none is added here; the party list
  // follows straight after it.
  out.Raw(ProgressFileBytes(s, version));
  out.I32(static_cast<int32_t>(s.party.size()));
  for (const std::string& u : s.party) out.Raw(u);
  return out.bytes();
}
