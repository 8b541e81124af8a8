/*
 * Writes records as JSON from their registered member descriptions, so no field has to be named
 * here. The functions ending in Fields add keys to an object the caller has opened, while the
 * others write one complete value.
 */
#include "tools/inspect/record_json.h"

#include <cstdint>
#include <cstring>

namespace {
// Size 8 is read as a double and any other size as a 4-byte signed integer. The copy through
// memcpy avoids alignment and aliasing trouble with the raw pointer.
void Element(JsonWriter& j, const char* p, int size) {
  if (size == 8) {
    double d;
    std::memcpy(&d, p, 8);
    j.Double(d);
  } else {
    int32_t v;
    std::memcpy(&v, p, 4);
    j.Int(v);
  }
}
}  // namespace

void JsonRecordFields(JsonWriter& j, DataObject& record) {
  // Has to run before Members is walked, as it sets up the list.
  record.RegisterMembers(DATA_VERSION);
  j.Key("members");
  j.BeginArray();
  for (const MemberDesc& m : record.Members()) {
    const char* p = static_cast<const char*>(record.MemberData(m));
    // A count of 1 gives a bare value; any other count gives an array.
    if (m.nCount == 1) {
      Element(j, p, m.nSize);
      continue;
    }
    j.BeginArray();
    for (int i = 0; i < m.nCount; ++i) Element(j, p + static_cast<size_t>(i) * m.nSize, m.nSize);
    j.EndArray();
  }
  j.EndArray();
  j.Key("texts");
  j.BeginArray();
  for (int i = 0; i < record.TextCount(); ++i) j.StringCp932(record.Text(i));
  j.EndArray();
}

void JsonRecord(JsonWriter& j, DataObject& record) {
  j.BeginObject();
  JsonRecordFields(j, record);
  j.EndObject();
}

void JsonIntArray(JsonWriter& j, const Vector<int>& list) {
  j.BeginArray();
  for (int v : list) j.Int(v);
  j.EndArray();
}

// The nested lists follow the unit's own fields, each under its own key in the same object.
void JsonUnitFields(JsonWriter& j, CharaData& unit) {
  JsonRecordFields(j, unit);
  j.Key("param");
  j.BeginArray();
  for (ParamBlock& p : unit.m_Param) JsonRecord(j, p);
  j.EndArray();
  j.Key("equip");
  j.BeginArray();
  for (ItemStack& e : unit.m_Equip) JsonRecord(j, e);
  j.EndArray();
  j.Key("growth");
  j.BeginArray();
  for (const Vector<int>& g : unit.m_Growth) JsonIntArray(j, g);
  j.EndArray();
  j.Key("aptitude");
  JsonIntArray(j, unit.m_Aptitude);
  j.Key("skills");
  JsonRecordArray(j, unit.m_Skills);
  j.Key("skillAtLevel");
  JsonRecordArray(j, unit.m_SkillAtLevel);
}
