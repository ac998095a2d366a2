#include "run/site_writer.hpp"

#include <cstdint>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <utility>

namespace molsite {

namespace {

// Passes what is written on to `out` and prints it on the way: a streamed file's print, taken
// without holding its text.
class PrintingBuffer : public std::streambuf {
 public:
  explicit PrintingBuffer(std::ostream& out) : out_(out) {}
  FilePrint print() const { return {size_, whole_.value()}; }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::string_view part(text, static_cast<std::size_t>(count));
    whole_.add(part);
    size_ += part.size();
    out_.write(text, count);
    return out_ ? count : 0;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::ostream& out_;
  BytesFingerprint whole_;
  std::uint64_t size_ = 0;
};

SiteWriter::Settings at_least_one(SiteWriter::Settings settings) {
  if (settings.writers < 1) settings.writers = 1;
  if (settings.queue_length < 1) settings.queue_length = 1;
  return settings;
}

}  // namespace

SiteWriter::SiteWriter(std::ostream& messages, Settings settings)
    : messages_(messages), settings_(at_least_one(std::move(settings))) {
  threads_.reserve(settings_.writers);
  for (unsigned lane = 0; lane < settings_.writers; ++lane) {
    try {
      threads_.emplace_back([this, lane] { work(lane); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit of processes, or of address space for their
      // stacks): the files are put in place by the writers started.
      if (threads_.empty()) throw;
      break;
    }
  }
  std::lock_guard lock(mutex_);
  writers_ = static_cast<unsigned>(threads_.size());
}

SiteWriter::~SiteWriter() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void SiteWriter::rethrow_failure(std::unique_lock<std::mutex>& lock) {
  if (!failure_) return;
  // The steps begun before the failure was found are finished first, so that nothing is written
  // once the failure is reported.
  done_.wait(lock, [this] { return begun_ == 0; });
  std::rethrow_exception(failure_);
}

void SiteWriter::submit(Step step) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return failure_ || queue_.size() < settings_.queue_length; });
  rethrow_failure(lock);
  queue_.push_back(std::move(step));
  wake_if_needed();
}

void SiteWriter::wake_if_needed() {
  // A writer that finishes a step takes the next one itself, so one is woken only when more
  // steps wait than there are writers awake: a run whose steps are put in place faster than they
  // come (a rebuild, where most files are known to be in place) then wakes a writer about as
  // rarely as with one writer, while one with many files to write has them all at work.
  if (asleep_ > 0 && queue_.size() > writers_ - asleep_) work_.notify_one();
}

void SiteWriter::finish() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() && begun_ == 0; });
  rethrow_failure(lock);
}

int SiteWriter::files_replaced() const {
  std::lock_guard lock(mutex_);
  return replaced_;
}

int SiteWriter::files_unchanged() const {
  std::lock_guard lock(mutex_);
  return unchanged_;
}

bool SiteWriter::can_begin() const {
  if (queue_.empty() || failure_) return false;
  const Step& next = queue_.front();
  if (next.after_earlier) return begun_ == 0;
  // The steps before it have all been begun: none of a molecule is left unfinished.
  if (next.molecule == 0) return molecules_begun_ == 0;
  return true;
}

void SiteWriter::place(Step& step, FileReplacer& replacer, int& replaced, int& unchanged) {
  for (OutputFile& file : step.files) {
    if (file.in_place) {
      ++unchanged;
      continue;
    }
    if (settings_.placing) settings_.placing(step, file);
    Replacement replacement;
    if (file.write) {
      replacement = replacer.replace_streamed(file.path, [&file](std::ostream& out) {
        PrintingBuffer printing(out);
        std::ostream printed(&printing);
        file.write(printed);
        printed.flush();
        file.print = printing.print();
      });
    } else {
      replacement = replacer.replace(file.path, file.content);
    }
    if (replacement == Replacement::replaced)
      ++replaced;
    else
      ++unchanged;
    file.in_place = replacement == Replacement::unchanged;
    file.stamp = replacer.last_stamp();
  }
}

void SiteWriter::work(unsigned lane) {
  FileReplacer replacer(NewFiles::unnamed, lane, static_cast<unsigned>(settings_.writers));
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!stopping_ && !can_begin()) {
      ++asleep_;
      work_.wait(lock, [this] { return stopping_ || can_begin(); });
      --asleep_;
    }
    if (stopping_) return;
    Step step = std::move(queue_.front());
    queue_.pop_front();
    const std::size_t number = next_to_begin_++;
    const bool of_a_molecule = step.molecule > 0;
    ++begun_;
    if (of_a_molecule) ++molecules_begun_;
    // The messages are printed as the step is begun, with the lock held: so they come in the
    // order the steps were handed over, before the step's files, and never after a failure.
    if (!step.messages.empty()) {
      messages_ << step.messages;
      messages_.flush();
    }
    lock.unlock();
    done_.notify_all();  // room in the queue

    int replaced = 0;
    int unchanged = 0;
    std::exception_ptr failure;
    try {
      place(step, replacer, replaced, unchanged);
      if (settings_.placed) settings_.placed(step);
    } catch (...) {
      failure = std::current_exception();
    }
    step = {};  // its text is let go at once, before the lock is taken

    lock.lock();
    --begun_;
    if (of_a_molecule) --molecules_begun_;
    replaced_ += replaced;
    unchanged_ += unchanged;
    if (failure && (!failure_ || number < failed_step_)) {
      failure_ = failure;
      failed_step_ = number;
      queue_.clear();  // nothing after a failure is begun
    }
    done_.notify_all();  // a step done, or a failure
    // This writer takes the next step itself, and wakes another when more are waiting (the
    // steps after one that waited for the steps before it).
    wake_if_needed();
  }
}

}  // namespace molsite
