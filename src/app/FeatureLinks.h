#pragma once

// Connects the window links between features (ui/WindowLinks): the product
// window for My Stones, the e-mail window for the product window, the stone
// data download for the catalogue. The main window does this when it is
// made; a test of one feature's window calls it to reach the others.
void connectFeatureLinks();
