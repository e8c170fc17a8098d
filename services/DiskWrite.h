#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// What came of a change on disk (a file written, renamed or removed, a folder made) and, when it failed,
// why, in the terms that tell the user what to do about it.
struct DiskWrite
{
    enum class Problem
    {
        none,
        noSpace,      // the disk is full
        quotaFull,    // the user's disk quota is used up
        readOnly,     // the file system is mounted read-only
        readOnlyFile, // the file at place may not be written by anyone (or not by the user)
        tooManyFiles, // the process (EMFILE) or the system (ENFILE) has too many files open
        notAFolder,   // a file stands where a folder of the path should be; place names it
        folderGone,   // the folder to write in does not exist
        noPermission, // the user may not write there
        unnamed,      // the folder's path cannot be named (place: the home folder's bytes, escaped)
        notAFile,     // no file stands where a file should be: place names it, error holds its type (S_IFMT)
        alreadyThere, // a new file was to be made, but something of its name is there; place names it
        unreadable,   // the file at place cannot be read; error holds why
        other         // error holds the system's error number
    };

    Problem problem = Problem::none;
    int error = 0;
    juce::String place;

    bool done() const noexcept { return problem == Problem::none; }
    explicit operator bool() const noexcept { return done(); }

    // The problem that the system's error number stands for, after a change at target failed. A file in
    // the place of a folder on target's path (ENOTDIR, or EEXIST where a folder was to be made) becomes
    // notAFolder with that file's path; a target that is no file (EISDIR, or ENXIO from an open refused for
    // it) becomes notAFile.
    static DiskWrite failure(int error, const juce::File& target);

    // notAFile when something other than a regular file (or a link to one) is at path: nothing that could be
    // replaced by a file or opened as one. Done when path is a file or nothing is there.
    static DiskWrite notAFile(const juce::File& path);

    // A new file could not be made: something of its name is there already.
    static DiskWrite alreadyThere(const juce::File& file);

    // The file at path could not be opened or read; error is the system's error number.
    static DiskWrite unreadable(int error, const juce::File& path);

    // The file at path may not be written: it is kept as it is.
    static DiskWrite readOnlyFile(const juce::File& path);
};

// Why, as the end of a sentence about what: "no space is left on the disk of <what>", "the disk quota of the
// user is used up (<what>)", "<what> is on a read-only disk", "\"<file>\" is read-only", "too many files are
// open in the host" (or "in the system"), "\"<file>\" is a file, not a folder", "\"<path>\" is a FIFO, not a
// file", "\"<file>\" is there already", "\"<file>\" cannot be read (no permission)", "<what> does not exist",
// "<what> is not writable",
// "<what> cannot be named, since the home folder's name (...) is not UTF-8", "<what> is not writable (<the
// system's words>)". Empty when nothing failed.
juce::String describe(const DiskWrite& write, const juce::String& what);

} // namespace orbel
