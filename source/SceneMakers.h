// Registers how every screen is made with the screen table (screens/SceneTable.h). The one place
// that knows every screen class; the launch and the test fixtures call it before a screen opens.
#pragma once

// Sets the screen table's makers; calling it again is harmless.
void RegisterScenes();
