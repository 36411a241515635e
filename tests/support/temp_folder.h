/*
 * Gives a test a scratch folder and reads and writes whole files as bytes. A TempFolder makes its
 * folder when constructed and deletes the tree when destroyed, so files below Path() last as long
 * as the object. WriteBytes and ReadBytes open in binary mode, so "\r\n" stays as it is on Windows
 * too.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

// A fresh folder for one test, the user's alone, removed with everything in
// it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> letter('a', 'z');
        std::error_code error;
        // create_directory returns false for a name already taken, so a clash draws another name.
        // After 100 failed tries Folder stays empty.
        for (int attempt = 0; attempt < 100 && Folder.empty(); ++attempt) {
            std::string name = "koraven-";
            for (int i = 0; i < 6; ++i) {
                name += static_cast<char>(letter(random));
            }
            const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
            if (std::filesystem::create_directory(folder, error)) {
                // Replaces the mode left by the umask with 0700.
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
                Folder = folder;
            }
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // With an error_code a failed removal is reported here instead of thrown from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    const std::filesystem::path& Path() const { return Folder; }

private:
    std::filesystem::path Folder;
};

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
