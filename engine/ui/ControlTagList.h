// The list of control tags offered to the layout authoring tool, written at game start.
#pragma once

// The tag names, one a line, as the tool's "CustomTags.ini" holds them.
extern const char kControlTagList[];

// Marks the tool's custom tags on and, when the tool is installed and its list is older than
// this program's, writes the list into the tool's folder. Fails silently.
void WriteControlTagList();
