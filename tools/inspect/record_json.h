#pragma once
// JSON of records in the record format: a record's plain members in
// registration order (a single value, or an array for an array member) and its
// texts (CP932 converted to UTF-8).
#include "data/chara_data.h"
#include "data/data_object.h"
#include "tools/inspect/json.h"

// Writes the keys "members" and "texts" into the object the caller has opened,
// after registering the record at the current layout.
void JsonRecordFields(JsonWriter& j, DataObject& record);
// An object holding just those two keys.
void JsonRecord(JsonWriter& j, DataObject& record);
// An array of such objects.
template <class T>
void JsonRecordArray(JsonWriter& j, Vector<T>& list) {
  j.BeginArray();
  for (T& r : list) JsonRecord(j, r);
  j.EndArray();
}
void JsonIntArray(JsonWriter& j, const Vector<int>& list);
// A unit's record fields and its body: stat blocks, equipment, growth lists,
// aptitudes and both skill lists, into the object the caller has opened.
void JsonUnitFields(JsonWriter& j, CharaData& unit);
