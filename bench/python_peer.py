"""python_peer: what a user could write instead of datwacht, as the benchmark's peer.

  python3 bench/python_peer.py HOSTDIR 'E:\\FOLDER\\' LOGPATH PROCESSES [--delete]

Lists HOSTDIR's .DAT files in dir's order (ASCII names, as make_statefiles
makes them); a pool of PROCESSES reads the last 301 bytes of each and judges
them as datwacht does; the verdict lines go, in order, to standard output and
LOGPATH. With --delete the log is put on the disk once per 256 lines, and then
those lines' defective files are deleted.
"""
import multiprocessing, os, sys

MARKER = b"\xff" * 4


def setup(folder, scan_folder):
    global folder_fd, scan
    folder_fd, scan = os.open(folder, os.O_RDONLY), scan_folder.upper()


def judge(name):
    fd = os.open(name, os.O_RDONLY, dir_fd=folder_fd)
    length = os.fstat(fd).st_size
    tail = os.pread(fd, min(length, 301), max(0, length - 301))
    os.close(fd)
    # The nearest marker in the last 300 bytes with its drive colon at offset 9.
    lowest, end = max(0, len(tail) - 300), len(tail)
    while (at := tail.rfind(MARKER, lowest, end)) >= 0 and tail[at + 9 : at + 10] != b":":
        end = at + 3
    window = tail[at:] if at >= 0 else tail
    if window[-10:][:4] != b"KAZA":
        return b"NOFILE: " + name, False
    marker = window.find(MARKER) + 1
    stored = window[marker + 7 :].split(b"\0")[0]
    n = len(scan)
    if stored[:n].upper() == scan:
        return b"OK:     " + name + b" - " + stored[n:], False
    if stored[1:3] != b":\\":
        if marker == 0:  # without a marker the path is only guessed at
            return b"NOFILE: " + name, False
        return b"DEFEKT: " + name + b" - " + stored[n:], True
    return b"PFAD:   " + name + b" (" + stored[:n] + b") - " + stored[n:], False


if __name__ == "__main__":
    folder, scan_folder = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
    log_path, processes, delete = sys.argv[3], int(sys.argv[4]), sys.argv[5:] == ["--delete"]
    names = [n for n in os.listdir(folder) if n.upper().endswith(b".DAT")]
    names.sort(key=lambda n: (n.upper(), n))
    setup(folder, scan_folder)
    out, pending = sys.stdout.buffer, []
    with open(log_path, "wb") as log, multiprocessing.Pool(processes, setup, (folder, scan_folder)) as pool:
        for count, (name, (line, defective)) in enumerate(zip(names, pool.imap(judge, names, 64)), 1):
            out.write(line + b"\r\n")
            log.write(line + b"\r\n")
            pending += [name] if delete and defective else []
            # Like datwacht, the log goes on the disk at the end, and before each group of deletions.
            if count == len(names) or delete and count % 256 == 0:
                log.flush()
                os.fsync(log.fileno())
                for gone in pending:
                    os.unlink(gone, dir_fd=folder_fd)
                pending = []
        pool.close()
        pool.join()
