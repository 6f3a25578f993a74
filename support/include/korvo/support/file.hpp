#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo {

// The whole file, for the kernel's files (/proc), whose size says nothing: what stands at the
// path is opened as it is, so a FIFO there would hold the reader. A file of the program's own is
// read through read_regular_file, one a user names through read_input_file. The error is the
// system's description alone, for callers to wrap.
Result<std::string> read_file(const std::string& path);
// The same, refusing text that is not UTF-8 with "stream did not contain valid UTF-8".
Result<std::string> read_file_utf8(const std::string& path);

// Opens a file that the program keeps or reads as a file (its state, a lock, a payload it hashes,
// a document it reads whole), which must be a regular file. What stands at the name is looked at
// before the open and the descriptor after it, so a FIFO, a socket, a device or a directory there
// (or at the end of a link there; with O_NOFOLLOW in `flags`, a link itself) is refused unopened
// with "{path} is not a regular file" (kind InvalidInput), and the open never waits on one put
// there in between. `flags`: the access mode, with O_CREAT (then `mode`, before the umask) or
// O_NOFOLLOW as needed. The descriptor is close-on-exec and blocking; other errors are the
// system's description alone.
Result<UniqueFd> open_regular_file(const std::string& path, int flags, mode_t mode = 0666);

inline constexpr std::size_t kNoSizeBound = static_cast<std::size_t>(-1);

// The whole file, opened by open_regular_file, so nothing but a regular file is read (a FIFO is
// not waited on, /dev/zero not read without end); one longer than `max_bytes` is refused with
// "{path} is larger than {max} bytes" once that much was read. Other errors are the system's
// description alone.
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes = kNoSizeBound);
// The same, and UTF-8 text only ("stream did not contain valid UTF-8").
Result<std::string> read_regular_file_utf8(const std::string& path, std::size_t max_bytes = kNoSizeBound);

// Writes a file of the program's own (its state, an entry it stages) whole: the bytes go to a
// temporary file beside it, flushed to the disk and renamed over it, so a reader sees the old file
// or the new one and never a part. On failure (a full disk, say) the old file stays as it was and
// the temporary one is removed. The temporary file is named after the file, or where that name
// would be longer than the folder takes, by a short name of the program's own; a name that is
// taken (left by a crash, or put there) is passed over for another. A new file is created with
// `mode` before the umask; one that replaces a file is open to no one that file was closed to,
// from the moment it exists: made with the caller's own bits of `mode` alone, it is given before
// its first byte what it keeps: where the caller may give it away (root) the old file's owner,
// group and mode, as the shell's `>` leaves them; a file of the caller's own keeps its mode;
// another user's becomes the caller's with a mode no wider than the old one's nor a new file's.
// Either keeps its group where the caller belongs to it; where not, the group it gets has no more
// than the old file gave others. Symbolic links are followed, so the file they
// name is replaced and they stay; a link that names nothing yet names the file to create, as the
// shell's `>` does, and a loop or more links than the system follows fails with its "Too many
// levels of symbolic links", nothing changed. A link the name ends at, or one its links lead to,
// that lies in a sticky, world-writable folder (/tmp) and belongs neither to the caller (its
// effective user) nor to the folder's owner is refused with "Permission denied", nothing made or
// replaced, as the kernel refuses an open through it where links are protected, whether or not this
// machine protects them: another user may have planted it to aim the write at a file of the
// caller's. So is a file, a FIFO or anything else but a folder that such a user keeps there, as the
// kernel refuses the shell's `>` of it where files and FIFOs are protected (fs.protected_regular,
// fs.protected_fifos), whether or not this machine protects them: that user may read what is
// written into it, or hold the writer on a FIFO; what such a user puts at a free name after it was
// looked at, which the kernel keeps the rename from replacing, is refused the same. Something that exists and is not a regular file (a
// FIFO, a socket, a device, a directory, or a link to one) is refused unopened with "{path} is not
// a regular file" (kind InvalidInput), so a FIFO never holds the writer. Where the directory takes
// no temporary file (its permissions, an immutable directory) an existing regular file is rewritten
// in place instead, once the room for the new bytes is reserved: a disk without it fails the write
// with the old file whole, and a file system that cannot make the room sure fails it with the
// directory's own error, the old file untouched: one that reserves nothing (ramfs), or one that
// writes every overwritten byte anew (btrfs, bcachefs, ZFS). That file is opened as the shell's `>`
// opens it and looked at once more when open, so one that another user put in a shared folder since
// it was first looked at is refused too. Other errors are the system's description alone.
Status write_file(const std::string& path, std::string_view bytes, mode_t mode = 0666);

// Writes an output the user names, which may be a stream: a regular file, or a new one, as
// write_file does; a FIFO, a terminal or another device (an export to a pipe) takes the bytes as
// they come, opened as the shell's `>` opens it. An existing file is written only where that
// truncating open would write it: one its mode keeps from the caller (0444, or another user's
// 0644) is refused with "Permission denied", as the open refuses it; root writes it, as the shell
// does. What stands at the name is looked at once, and what is opened by it afterwards follows no
// link, so a link put there since that look is refused with "Permission denied" as a planted one
// is, unfollowed; the kernel's own links in /proc are followed, as only that reaches their file.
// One that another user keeps in a sticky, world-writable folder is refused as write_file refuses
// such a file, before its open waits for a reader, whether or not the machine protects FIFOs. A name of a descriptor the program holds
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/<pid>/fd/N, or a link to one) is
// written through that descriptor as a stream, where the shell's redirection stands: appended where
// it appends (`>> log`), nothing replaced, and the descriptor left open; a descriptor that is not
// open is a missing file. Its open and its writes never wait past the termination request of a
// caught signal (caught_termination_request), failing with kind Interrupted ("termination
// requested"); a FIFO without a reader is waited for until one comes. A held descriptor that blocks
// (the shell's pipe or terminal) is written through a description of its own opened through /proc,
// or a socket's by sends that do not wait, so neither waits past the request either. Only a pipe, a
// FIFO or a terminal's own side is opened again, since that open gives back the same stream; any
// other descriptor (a pseudo-terminal's master, whose open would make a new terminal, /dev/tty,
// another device) is written through itself, and it, like one that /proc does not open again (a
// terminal the user may no longer open), waits as it blocks. A pipe whose reader has gone fails
// with kind BrokenPipe (SIGPIPE ignored). The error is otherwise the system's description alone.
Status write_output_file(const std::string& path, std::string_view bytes, mode_t mode = 0666);

// The descriptor of this process that write_output_file writes `path` through (1 for /dev/stdout
// or /dev/fd/1, N for /proc/self/fd/N, or a link to one), or none: a caller can tell an output
// that is its standard output.
std::optional<int> output_descriptor(const std::string& path);

// Reads an input the user names, write_output_file's counterpart: a regular file, or a stream
// (a FIFO, a pipe such as /dev/stdin or /dev/fd/N, a terminal or another device) to its end, up
// to `max_bytes` (the largest document the command can send): one longer, a regular file by its
// size and unread, a stream (/dev/zero, a FIFO whose writer never stops) once that much has
// come, is refused with "{path} is larger than {max} bytes" (kind InvalidData). A stream is
// opened without waiting and read as its bytes come: a FIFO whose writer has not come yet is
// waited for, not read as empty. Those waits never go past the termination request of a caught
// signal (caught_termination_request), failing with kind Interrupted ("termination requested").
// A directory, a socket or a missing file fail as their open or read does; the error is the
// system's description alone.
Result<std::string> read_input_file(const std::string& path, std::size_t max_bytes);

// Creates the directory and every missing parent, each with `mode` before the umask; an
// existing directory is success. The error is the system's description alone.
Status make_directories(std::string_view path, mode_t mode = 0777);

// Makes a directory fit to hold a user's sockets: created when missing (with its parents), then
// refused when it is a symbolic link or not a directory ("runtime dir {} is not a directory
// (symlinks are refused)", kind AlreadyExists) or owned by another user than the real user id
// ("runtime dir {} must be owned by uid {}", kind PermissionDenied); group and other bits are
// taken away. The checks and the repair are made on the opened directory itself, so a name
// swapped in between cannot redirect them.
Status ensure_private_runtime_dir(std::string_view path);
// The same checks and repair for a directory that is not to be created: a missing one passes.
Status check_existing_private_runtime_dir(std::string_view path);

// The target of a symbolic link; the error is the system's description alone.
Result<std::string> read_link(const std::string& path);
// The running program's own file, links resolved (the target of /proc/self/exe).
Result<std::string> current_executable_path();

}  // namespace korvo
