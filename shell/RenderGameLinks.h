#pragma once
// Installs the program's entries of the frame render's links (gRenderPassLinks).
void InstallRenderGameLinks();
