// The library's own handler of player-data changes when the application registered none: the
// connection-list window's rows, read through the player exports.
#pragma once

void QPLDefaultPlayerDataUpdatedCallback();
