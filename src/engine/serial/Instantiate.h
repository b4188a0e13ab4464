// Copies of templates and of live objects. References between objects and components inside the
// copied tree point at the copy; references to anything outside stay as they were.
#pragma once

namespace engine
{
class Object;
class SceneObject;
class Template;
class Transform;

// With a parent, the copy's root keeps the template's (or original's) local position, rotation and
// scale under that parent; without one, a live copy keeps the original's world pose. The copy's
// components wake (Awake, OnEnable) once every field and reference is set. Throws engine::Error.
SceneObject* Instantiate(const Template& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
// A template, a scene object or a component's scene object (the form scripts use).
SceneObject* InstantiateAny(const Object* original, Transform* parent = nullptr);

} // namespace engine
