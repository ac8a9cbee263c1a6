// The avatar picture as the exports hand it out: the library's copy, kept until the next call or
// the library's shut-down.
#pragma once

// Releases the copy handed out last (the library's shut-down).
void ReleaseAvatarImageCopy();
