// The captions shown beside the entries, kept parallel to them: caption k names entry k.
// Reading, moving or deleting at an index outside the list throws ListIndexError.
//
// From the document to the screen, in the program:
//   CaptionList              this interface, all the document knows of the list
//   -> ListBoxCaptions       ui/ListBoxCaptions.h: implements it over ListBox1's items
//   -> TListItems            platform/TListItems.h: ListBox1->Items, the list box's captions
//   -> CaptionModel          platform/CaptionModel.h: the same captions as a Qt list model
//   -> QListView             held by TListBox (platform/TListBox.h), which draws the rows.
// VectorCaptionList holds the captions in a plain vector, for tngtool and the tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmere {

// The caption of the entry that a marker line opens: "XXXSectionStart" or "XXXSectionEnd" (the
// marker word alone; "XXXSection" for a section line that is neither) when the line holds
// XXXSection before its first NUL, else the line without its first ';'.
std::string EntryCaption(std::string_view markerLine);
// The two halves of EntryCaption, for a caller that already knows which it is: `head` is a
// section line up to its first NUL, `line` a thing line.
std::string SectionCaption(std::string_view head);
std::string ThingCaption(std::string_view line);
// The same, made in place from a line the caller gives up (a long one is not copied).
std::string ThingCaption(std::string&& line);

class CaptionList {
  public:
    virtual ~CaptionList() = default;
    virtual int count() const = 0;
    virtual std::string get(int index) const = 0;
    virtual void append(const std::string& caption) = 0;
    // Appends many captions at once; lists backed by a view override it to update once.
    virtual void appendMany(std::vector<std::string>&& captions);
    virtual void move(int from, int to) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
};

class VectorCaptionList : public CaptionList {
  public:
    int count() const override;
    std::string get(int index) const override;
    void append(const std::string& caption) override;
    void appendMany(std::vector<std::string>&& captions) override;
    void move(int from, int to) override;
    void remove(int index) override;
    void clear() override;

    const std::vector<std::string>& items() const { return items_; }
    // The captions, given up in one piece; the list is empty after.
    std::vector<std::string> takeItems() { return std::exchange(items_, {}); }

  private:
    void checkIndex(int index) const;
    std::vector<std::string> items_;
};

}  // namespace Quillmere
