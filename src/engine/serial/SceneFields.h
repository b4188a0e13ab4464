// The fields scene files, the writer and live copies read and write: scene-data fields with a
// setter, of a kind a file can hold, from the most basic class down.
#pragma once

#include "engine/reflect/ClassInfo.h"

#include <vector>

namespace engine::serial
{

// True for the kinds a file can carry (everything but script-only kinds).
bool KindInFiles(reflect::TypeKind kind);
// Instance fields of `cls` and its bases that files may set, bases first; a name declared again
// lower down hides the base's field.
const std::vector<const reflect::FieldInfo*>& SceneFieldsOf(const reflect::ClassInfo* cls);
// Instance fields with a getter and a setter (records copied field by field), bases first.
std::vector<const reflect::FieldInfo*> CopyableFieldsOf(const reflect::ClassInfo* cls);
// True when a value of the type can hold a reference to an engine object.
bool MayHoldObjects(const reflect::TypeDesc& type);

} // namespace engine::serial
