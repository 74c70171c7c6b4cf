// SPDX-License-Identifier: MIT
// The link rule on the Windows host's own calls (win32_links.cc): whose
// link is followed, and the paths the host gives for what is open.
#ifndef QAV_PLATFORM_WIN32_LINKS_H_
#define QAV_PLATFORM_WIN32_LINKS_H_

#include <string>

#include "platform/reparse_links.h"

namespace qav {

// The path the host gives for what `handle` (a HANDLE) holds open, links
// resolved, or "" where it gives none (a device, a pipe).
std::wstring FinalPathOf(void* handle);
// The path the host gives for the folder `folder`, or "".
std::wstring FinalFolderPathOf(const std::wstring& folder);

// Whether the existing file at `path` is reached through a link, and
// whether it may be followed: `CheckLinkWith` (reparse_links.h) on the
// host's own calls.
LinkCheck CheckLink(const std::wstring& path);

// The owner rule of `CheckLink` on security identifiers (PSID; `runner`
// and `target_owner` null where the host gives none): a link owned by
// `owner` is followed when that is `runner`, the Administrators group, the
// system, or `target_owner`.
bool MayFollowLink(void* owner, void* runner, void* target_owner);

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_LINKS_H_
