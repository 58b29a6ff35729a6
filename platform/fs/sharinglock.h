// The share mode of a Windows open, held on Linux as two locks on the whole
// file taken together: an open-file-description lock (fcntl F_OFD_SETLK),
// which programs using POSIX record locks see, and a flock() lock, which
// programs using BSD locks see. Both are tied to the open file description,
// so they go when the descriptor is closed.
//
//   ShareRead   shared locks: other readers may open the file too; a writer
//               holding an exclusive lock of either kind is a sharing
//               violation (32).
//   DenyOthers  exclusive locks, taken by a writer: any other holder, reader
//               or writer, is a sharing violation (32).
// A sharing violation's cause (EInOutError::because) says which of the two
// kept the file: a program writing it, or one holding it open.
//
// A file system that cannot lock (ENOLCK, EOPNOTSUPP, EINVAL: some network
// mounts) opens without the lock it could not take; any other failure is an
// EInOutError carrying its errno. The file is never waited for.
#pragma once

namespace quorin::fs {

enum class ShareMode { ShareRead, DenyOthers };

void takeSharingLock(int fd, ShareMode mode);

} // namespace quorin::fs
