// Writes below one folder whose names come from outside (an archive, a files list, a server):
// every folder on the way is opened relative to the one before it without following symbolic links,
// so a link planted in the data folder can never carry a write outside it. Files are written whole
// or not at all: the bytes go to a temporary name beside the target, which is renamed over it.
// The folder last written into stays open, so filling a folder file by file walks its path once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine
{

class ConfinedFolder
{
public:
    // The suffix of the temporary file beside its target; a later attempt reuses the same name.
    static constexpr const char* TEMP_SUFFIX = ".tessary-part";

    // One file being written: bytes go to the temporary name, Commit renames it over the target.
    // Dropped without Commit, the temporary file is removed and the target is unchanged.
    class File
    {
    public:
        File() = default;
        File(File&& other) noexcept;
        File& operator=(File&& other) noexcept;
        File(const File&) = delete;
        File& operator=(const File&) = delete;
        ~File();

        bool IsOpen() const { return m_Fd >= 0; }
        // engine::Error with the path and the reason (a full disk, an I/O error).
        void Write(const void* data, size_t size);
        uint64_t Written() const { return m_Written; }
        // Closes and renames over the target; engine::Error on failure (the temporary is removed).
        void Commit();
        // Closes and removes the temporary file; the target is unchanged.
        void Abandon();

    private:
        friend class ConfinedFolder;
        std::shared_ptr<const struct OpenFolder> m_Dir; // the target's folder, open without links
        int m_Fd = -1;
        std::string m_Leaf;
        std::string m_Path; // for messages
        uint64_t m_Written = 0;
    };

    // `root` is a folder the host chose (a setting), so a link in its own path is honoured; it is
    // created when missing.
    explicit ConfinedFolder(std::string root);
    // `trusted` is honoured with its links; the folders of `below` (our own, such as the data
    // folder's "game") are opened as every folder under the root is, so that one of them being a
    // link is refused.
    ConfinedFolder(std::string trusted, std::string_view below);

    // Opens (and makes) the root now; engine::Error as a write would give (a link below `trusted`).
    void OpenRoot() const;

    const std::string& Root() const { return m_Root; }

    // Opens `relative` (a "/" separated path below the root) for writing, creating the folders on
    // the way. engine::Error naming the path when a part of it is a link, a part is not a folder, the
    // name is not a plain relative path, or the target itself is a link or a folder.
    File Create(std::string_view relative) const;
    void WriteWhole(std::string_view relative, const void* data, size_t size) const;

    // The part of `path` below the root when `path` starts with it, else empty.
    std::string_view RelativeOf(std::string_view path) const;

    // Not empty, relative, no "." or ".." part, no empty part, no backslash, no NUL, no drive letter.
    static bool IsPlainRelative(std::string_view name);

private:
    // The root and the folder last opened below it, shared by copies of this object and by the
    // files being written there.
    struct Opened
    {
        std::mutex mutex;
        std::shared_ptr<const OpenFolder> root;
        std::string folder; // relative path of `last`, without the trailing "/"
        std::shared_ptr<const OpenFolder> last;
    };
    std::shared_ptr<const OpenFolder> OpenBelow(std::string_view folder, const std::string& shown) const;
    static std::shared_ptr<const OpenFolder> OpenParts(std::shared_ptr<const OpenFolder> dir,
                                                       std::string_view folder, const std::string& base);

    std::string m_Root;    // ends with "/"
    std::string m_Trusted; // the part of m_Root opened with its links; empty: all of it
    std::shared_ptr<Opened> m_Opened = std::make_shared<Opened>();
};

// A folder held open by its descriptor; closed with the last holder.
struct OpenFolder
{
    explicit OpenFolder(int d) : fd(d) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd;
};

} // namespace engine
