#pragma once
// STAND-IN: breakable and pushable props; the props of the collision system replace them.
// No track props load yet, so there is nothing to wake, prune or save beyond
// the empty form of the props' snapshot.
struct SnapshotStream;

// The props' pools and the dormant props of the loaded sections (world creation).
void InitSmokeables();
void ShutdownSmokeables();
// Once a frame: props under the ground or far away are pruned.
void UpdateSmokeablePruning();
// Block "AllSmokeables": the consumed-instance bitmap, the dormant props, the
// live props (ending with number -1) and the first active counter.
void DoSnapshotAllSmokeables(SnapshotStream *stream);
