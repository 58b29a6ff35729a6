/*
 * Explains a refused open of a character device by setting the device's group and mode against the
 * groups of the user. of() takes a snapshot of both sides, and cause() turns it into one sentence
 * without asking the system again. Membership is looked up twice, in the running process and in
 * the group database, because the two can differ until the user logs in anew, and that difference
 * selects the advice.
 */
#include "devicerefusal.h"

#include "platform/fs/os.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quorin::device {

namespace {

std::string userName(uid_t uid) {
    if (const passwd *p = ::getpwuid(uid))
        return p->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid) {
    if (const group *g = ::getgrgid(gid))
        return g->gr_name;
    return std::to_string(gid);
}

// The effective group is tested on its own because getgroups need not include it. If the second
// getgroups call fails it returns -1, so the loop does not run and the answer is false.
bool processHoldsGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(std::size_t(count), 0);
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[std::size_t(i)] == gid)
            return true;
    }
    return false;
}

bool databaseListsUser(gid_t gid, uid_t uid) {
    const passwd *p = ::getpwuid(uid);
    if (!p)
        return false;
    if (p->pw_gid == gid)
        return true;
    // getpwuid hands out storage that a later lookup may overwrite, so the name is copied before
    // the group calls.
    const std::string name = p->pw_name;
    const gid_t primary = p->pw_gid;
    int count = 64;
    std::vector<gid_t> groups(std::size_t(count), 0);
    if (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
        // With more than 64 groups the first call fails and leaves the needed number in count,
        // which sizes the second try.
        groups.assign(std::size_t(count), 0);
        if (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        if (groups[std::size_t(i)] == gid)
            return true;
    }
    return false;
}

std::string modeText(mode_t mode) {
    std::string text = "c";
    const char *letters = "rwxrwxrwx";
    // The mask starts at 0400 and moves right with the letters, so 0660 gives crw-rw----. The
    // leading c is fixed because of() accepts character devices only.
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? letters[bit] : '-';
    return text;
}

} // namespace

std::optional<DeviceRefusal> DeviceRefusal::of(const std::string &path, int error) {
    struct stat st {};
    if (fs::os().stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    DeviceRefusal r;
    char resolved[PATH_MAX];
    r.path = fs::os().realpath(path.c_str(), resolved) ? resolved : path;
    r.error = error;
    r.group = groupName(st.st_gid);
    r.owner = userName(st.st_uid);
    r.mode = st.st_mode & 07777;
    r.user = userName(::geteuid());
    r.sessionInGroup = processHoldsGroup(st.st_gid);
    r.listedInGroup = databaseListsUser(st.st_gid, ::geteuid());
    return r;
}

std::string DeviceRefusal::cause() const {
    std::string text =
        "the device (" + modeText(mode) + " " + owner + ":" + group + ") belongs to group " + group;
    const bool groupMayWrite = (mode & S_IWGRP) != 0;
    // Tested before membership, so that no later branch can advise adding the user to root.
    if (group == "root" || group == "0") {
        // The system's own group is no group to put users in: it would give
        // them far more than this port.
        const std::string base = path.substr(path.rfind('/') + 1);
        const std::string portGroup = base.rfind("tty", 0) == 0 ? "dialout" : "lp";
        return text +
               ", the system's own group, which no user should be put in: give the "
               "device a group of its own with a device rule (udev), e.g. GROUP=\"" +
               portGroup +
               "\", MODE=\"0660\" in a file under /etc/udev/rules.d, and add the user " + user +
               " to group " + portGroup + " (sudo adduser " + user + " " + portGroup +
               "), then log in again";
    }
    // Must precede the next test, which is also true here and would advise adding a user who is
    // already listed.
    if (groupMayWrite && !sessionInGroup && listedInGroup)
        return text + ", and the user " + user +
               " was added to it after this session began: log in again";
    if (groupMayWrite && !sessionInGroup)
        return text + ", which the user " + user + " is not in: add the user to it (sudo adduser " +
               user + " " + group + ") and log in again";
    if (!groupMayWrite)
        return text + ", which may not write to it: its device rule (udev) must give group " +
               group + " write access (MODE=\"0660\"), and the user " + user +
               " must be in that group";
    // Here the group may write and the process holds it, so the group bits do not explain the
    // refusal.
    return text + ", which the user " + user +
           " is in, and still refused: an access list or a security module keeps the user out";
}

} // namespace quorin::device
