#include "anim/CameraEditor.h"

void CameraEditor::Update() {}
