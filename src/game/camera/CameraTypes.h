#pragma once

class TypeRegistry;

/// Registers the camera behaviours for scene data: "CameraController", "CameraLockXAxis",
/// "CameraConstantWidth", "CameraParallax", "MiniSceneHelper".
void RegisterCameraTypes(TypeRegistry& types);
