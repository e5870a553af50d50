//===- ProjectFileTest.cpp - Reading project files ------------------------===//
#include "frontend/ProjectFile.h"
#include "report/JUnit.h"

#include "llvm/ADT/StringExtras.h"

#include <gtest/gtest.h>

using namespace orvane::frontend;

namespace {

// Parsing is expected to succeed here. On a fault the test is marked failed with the line and
// message, but it runs on with an empty Project, so a caller has to assert the number of tasks
// before it indexes them.
Project parse(llvm::StringRef text) {
  ProjectError error;
  std::optional<Project> project = parseProject(text, error);
  EXPECT_TRUE(project) << "line " << error.line << ": " << error.message;
  return project ? *project : Project{};
}

// The pointer returned points into `project.tasks`, so the project must outlive it and its task
// list must not change meanwhile. An unknown name fails the test but still yields a default task,
// never null, so callers can dereference the result without a check.
const ProjectTask *task(const Project &project, llvm::StringRef name) {
  for (const ProjectTask &task : project.tasks)
    if (task.name == name)
      return &task;
  ADD_FAILURE() << "no task " << name.str();
  static ProjectTask none;
  return &none;
}

// Sets the mode and one script line and nothing else, so any other value read from the parsed task
// is a default.
constexpr const char *kMinimal = "[options]\nmode bmc\n[script]\nread x.sv\n";

TEST(ProjectFileTest, WithoutTasksOneUnnamedTaskHasTheDefaults) {
  Project project = parse(kMinimal);
  ASSERT_EQ(project.tasks.size(), 1u);
  const ProjectTask &only = project.tasks[0];
  EXPECT_EQ(only.name, "");
  EXPECT_EQ(only.mode, TaskMode::BMC);
  EXPECT_EQ(only.depth, 20u);
  // `expect` is a set of bits, one per accepted status, hence the comparison as an unsigned
  // number.
  EXPECT_EQ(only.expect, unsigned(ExpectPass));
  EXPECT_EQ(only.engine, TaskEngine::BMC);
  EXPECT_EQ(only.script, std::vector<std::string>{"read x.sv"});
}

TEST(ProjectFileTest, TaskPrefixesTagsNegationAndBlocks) {
  // Two of the option lines separate their words by tabs.
  Project project = parse(R"([tasks]
a fast
b fast
c

[options]
mode	bmc
depth 5
b	c:	depth 7
c: mode prove
~a: expect pass,fail
fast: timeout 2.5

[script]
# a Yosys comment stays
read -formal top.sv
c:
chparam -set N 3 top
prep -top top
--
~c: prep -top top

[files]
top.sv
lib/inc.vh sub/inc.vh

[file gen.sv]
a: // for a
label: assert property (x);
)");
  ASSERT_EQ(project.tasks.size(), 3u);
  const ProjectTask *a = task(project, "a"), *b = task(project, "b"),
                    *c = task(project, "c");
  // Depth 5 comes from the line without a prefix. The later line prefixed with both b and c
  // replaces it for those two, which shows that a prefix may list several tasks and that the last
  // matching line wins.
  EXPECT_EQ(a->depth, 5u);
  EXPECT_EQ(b->depth, 7u);
  EXPECT_EQ(c->depth, 7u);
  EXPECT_EQ(c->mode, TaskMode::Prove);
  // The `~a:` line applies to the tasks other than a, so a keeps the default while b gets both
  // bits.
  EXPECT_EQ(a->expect, unsigned(ExpectPass));
  EXPECT_EQ(b->expect, unsigned(ExpectPass | ExpectFail));
  // `fast` is a tag, not a task: a and b carry it in [tasks] and take the timeout, while c does
  // not and stays at 0.
  EXPECT_EQ(a->timeoutSeconds, 2.5);
  EXPECT_EQ(b->timeoutSeconds, 2.5);
  EXPECT_EQ(c->timeoutSeconds, 0);
  // Joining the lines lets one comparison check their number, order and text. Task a skips the
  // block from `c:` to `--` and takes the `~c:` line after it.
  EXPECT_EQ(llvm::join(a->script, "|"),
            "# a Yosys comment stays|read -formal top.sv|prep -top top");
  // Here `prep` comes from the block. It appears once because the `~c:` line is left out for c.
  EXPECT_EQ(llvm::join(c->script, "|"),
            "# a Yosys comment stays|read -formal top.sv|chparam -set N 3 "
            "top|prep -top top");
  ASSERT_EQ(b->files.size(), 2u);
  // A line of one word names the source, and the file keeps its name. With two words the
  // destination comes first and the source second, as the next file shows.
  EXPECT_EQ(b->files[0].destination, "top.sv");
  EXPECT_EQ(b->files[1].source, "sub/inc.vh");
  EXPECT_EQ(b->files[1].destination, "lib/inc.vh");
  ASSERT_EQ(a->inlineFiles.size(), 1u);
  // A label that names no task is the file's own text.
  EXPECT_EQ(a->inlineFiles[0].text, "// for a\nlabel: assert property (x);\n");
  // The line prefixed `a:` is dropped whole for b, whereas a receives it with the prefix removed.
  EXPECT_EQ(b->inlineFiles[0].text, "label: assert property (x);\n");
}

TEST(ProjectFileTest, EnginesMapPerMode) {
  // Each row pairs a mode and the lines of [engines] with the engine expected. An engine that does
  // not fit the mode is no fault: `abc pdr` under bmc still parses, falls back to BMC and leaves a
  // note.
  struct Case {
    const char *mode, *engines;
    TaskEngine engine;
    /// A fragment of the notes, joined; empty for none.
    const char *note;
  } cases[] = {
      {"bmc", "smtbmc", TaskEngine::BMC, ""},
      {"prove", "smtbmc", TaskEngine::KInduction, ""},
      {"prove", "abc pdr", TaskEngine::PDR, ""},
      {"prove", "smtbmc\nabc pdr", TaskEngine::Portfolio, ""},
      {"bmc", "abc bmc3\nbtor btormc", TaskEngine::BMC, ""},
      {"bmc", "abc pdr", TaskEngine::BMC, "does not apply to mode bmc"},
      {"prove", "abc bmc3", TaskEngine::Portfolio,
       "does not apply to mode prove"},
      {"prove", "btor pono", TaskEngine::Portfolio, "our portfolio runs"},
      {"bmc", "aiger suprove", TaskEngine::Portfolio, "our portfolio runs"},
      {"bmc", "smtbmc boolector", TaskEngine::BMC, "'boolector' not used"},
      {"bmc", "magic", TaskEngine::BMC,
       "'magic' is not one of ours: bounded model checking runs"},
      {"prove", "magic", TaskEngine::Portfolio, "the portfolio runs"},
  };
  for (const Case &c : cases) {
    std::string text = std::string("[options]\nmode ") + c.mode +
                       "\n[engines]\n" + c.engines + "\n[script]\nread x\n";
    Project project = parse(text);
    ASSERT_EQ(project.tasks.size(), 1u);
    EXPECT_EQ(project.tasks[0].engine, c.engine) << text;
    std::string notes = llvm::join(project.tasks[0].notes, "\n");
    // The empty string is handled apart because searching for it would always succeed. Such a row
    // demands that there are no notes at all.
    if (*c.note)
      EXPECT_NE(notes.find(c.note), std::string::npos) << text << notes;
    else
      EXPECT_EQ(notes, "") << text;
  }
}

TEST(ProjectFileTest, FaultsNameTheirLine) {
  // Rows hold a faulty project, the line to be blamed and a fragment of the message. A repeated
  // item is blamed on its second occurrence, an unclosed block on the line that opens it. In the
  // last row `sub/x.sv` collides with `x.sv` because a lone path is placed under its last
  // component.
  struct Case {
    const char *text;
    // Counted from 1; 0 stands for a fault that belongs to no line, such as a missing [script].
    unsigned line;
    const char *message;
  } cases[] = {
      {"[options]\nmode bmc\n[scripts]\n", 3, "unknown section [scripts]"},
      {"junk\n[options]\n", 1, "text before the first section"},
      {"[options]\nmode bmc\nwait on\n", 3, "unknown option 'wait'"},
      {"[options]\nmode bmc\ndepth 0\n", 3, "depth takes a number of steps"},
      {"[options]\nmode bmc\ndepth ten\n", 3, "not 'ten'"},
      {"[options]\nmode bmc\nexpect pass,maybe\n", 3,
       "unknown expected status 'maybe'"},
      {"[options]\nmode bmc\ntimeout -1\n", 3, "timeout takes"},
      {"[options]\nmode live\n", 2, "mode live is not supported"},
      {"[options]\nmode smt\n", 2, "unknown mode 'smt'"},
      {"[options]\nmode bmc\nmulticlock on\n", 3, "multiclock on"},
      {"[options]\nmode bmc\nmulticlock maybe\n", 3, "on or off"},
      {"[options]\ndepth 3\n[script]\nread x\n", 1, "gives no mode"},
      {"[options]\nmode bmc\n", 0, "no [script]"},
      {"[options]\nmode bmc\n[options]\n", 3, "given twice"},
      {"[tasks]\na\na\n", 3, "task 'a' is given twice"},
      {"[tasks]\na/b\n", 2, "'a/b' is not a task name"},
      // A task that does not exist leaves the prefix as text: an option.
      {"[tasks]\na\n[options]\nmode bmc\nbb: depth 3\n", 5,
       "unknown option 'bb:'"},
      // The fault of a line for one task is found whichever task runs.
      {"[tasks]\na\nb\n[options]\nmode bmc\nb: depth x\n", 6, "not 'x'"},
      {"[tasks]\na\n[options]\na:\nmode bmc\n", 4, "has no end (--)"},
      {"[tasks]\na\nb\n[options]\na:\nb: mode bmc\n--\n", 6,
       "inside the block"},
      {"[options]\nmode bmc\n[files]\n../up.sv\n", 4,
       "leaves the project's directory"},
      {"[options]\nmode bmc\n[files]\nsub/../../up.sv\n", 4,
       "leaves the project's directory"},
      {"[options]\nmode bmc\n[files]\n../x.sv ok.sv\n", 4,
       "'../x.sv' leaves the task's directory"},
      {"[options]\nmode bmc\n[files]\n/etc/x ok.sv\n", 4,
       "'/etc/x' leaves the task's directory"},
      {"[options]\nmode bmc\n[files]\na b c\n", 4, "'SOURCE' or 'NAME SOURCE'"},
      {"[options]\nmode bmc\n[file ../evil.sv]\n", 3,
       "'../evil.sv' leaves the task's directory"},
      {"[options]\nmode bmc\n[file]\n", 3, "[file] needs a file name"},
      {"[options]\nmode bmc\n[script]\nread x\n[files]\nx.sv\nsub/x.sv\n", 7,
       "'x.sv' is given twice"},
  };
  for (const Case &c : cases) {
    // A fresh error for each row, so that a line or message left by an earlier row cannot satisfy
    // the checks.
    ProjectError error;
    EXPECT_FALSE(parseProject(c.text, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.text << "\n  got: " << error.message;
  }
}

TEST(ProjectFileTest, SelectingTasks) {
  Project project =
      parse("[tasks]\nx\ny\nz\n[options]\nmode bmc\n[script]\nread a\n");
  std::string error;
  // An empty list of names selects all three tasks, since none is tagged default.
  auto all = selectTasks(project, {}, error);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 3u);
  // The project's order, whatever the command line's.
  auto some = selectTasks(project, {"z", "x"}, error);
  ASSERT_TRUE(some);
  ASSERT_EQ(some->size(), 2u);
  EXPECT_EQ((*some)[0]->name, "x");
  EXPECT_EQ((*some)[1]->name, "z");
  // An unknown name yields no selection at all and puts the reason in `error`.
  EXPECT_FALSE(selectTasks(project, {"w"}, error));
  EXPECT_EQ(error, "the project has no task 'w'");
  // Without names, the tasks tagged default run when there are some.
  Project tagged = parse("[tasks]\nx\ny default\nz : default other\n"
                         "[options]\nmode bmc\n[script]\nread a\n");
  // Tags may follow the task name directly, as for y, or after a colon, as for z; both count here,
  // and the untagged x is left out.
  auto defaults = selectTasks(tagged, {}, error);
  ASSERT_TRUE(defaults);
  ASSERT_EQ(defaults->size(), 2u);
  EXPECT_EQ((*defaults)[0]->name, "y");
  EXPECT_EQ((*defaults)[1]->name, "z");
  // A name given explicitly overrides the default tags: x runs alone although it has none.
  EXPECT_EQ(selectTasks(tagged, {"x"}, error)->size(), 1u);
}

TEST(ProjectFileTest, FileNamesStayBelow) {
  // Two dots inside a name, as in `a..b.sv`, do not make a parent directory.
  for (const char *good : {"a.sv", "sub/a.sv", "a..b.sv"})
    EXPECT_TRUE(staysBelow(good)) << good;
  // The check is stricter than climbing out: the empty name, `./a` and `~/a` are refused too.
  // `sub/../../a` enters one directory but leaves two.
  for (const char *bad : {"", "/a.sv", "../a", "sub/../../a", "./a", "~/a"})
    EXPECT_FALSE(staysBelow(bad)) << bad;
}

TEST(JUnitTest, StatusesAndEscaping) {
  using namespace orvane::report;
  JUnitSuite suite;
  // Holds the five characters that XML escapes. The name is written both as the suite's name and
  // as the class name of its cases, so both places are checked.
  suite.name = "p<&>\"'";
  // The statuses fall into three groups: proved and pass write no child element, fail writes a
  // failure, and error and unknown write an error. That makes 2 failures and 2 errors in 6 tests,
  // and the times add up to 0.5 + 0.25 + 1 = 1.75. A failure with a message of its own, as in c,
  // shows that instead of the text built from label and step.
  suite.cases = {
      {"ok", "proved", "", std::nullopt, "", 0.5},
      {"bad", "fail", "lbl<1>", 3u, "", 0.25},
      {"err", "error", "", std::nullopt, "no \"yosys\"\n\x01", 0},
      {"slow", "unknown", "", std::nullopt, "timeout", 1},
      {"c", "fail", "c", std::nullopt, "cover c not reached", 0},
      // UTF-8 stays; a byte that is not UTF-8 is written as its value.
      {"\xc3\xa9\xff", "pass", "", std::nullopt, "", 0},
  };
  std::string text;
  llvm::raw_string_ostream os(text);
  writeJUnit(os, {suite});
  // In this raw string `\x01` and `\xFF` are four literal characters each, while in the cases
  // above they are single bytes. The newline in the message becomes `&#10;`, so it survives inside
  // an attribute.
  EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="6" failures="2" errors="2" time="1.750">
  <testsuite name="p&lt;&amp;&gt;&quot;&apos;" tests="6" failures="2" errors="2" time="1.750">
    <testcase name="ok" classname="p&lt;&amp;&gt;&quot;&apos;" time="0.500"/>
    <testcase name="bad" classname="p&lt;&amp;&gt;&quot;&apos;" time="0.250">
      <failure message="violated: lbl&lt;1&gt; at step 3" type="fail"/>
    </testcase>
    <testcase name="err" classname="p&lt;&amp;&gt;&quot;&apos;" time="0.000">
      <error message="no &quot;yosys&quot;&#10;\x01" type="error"/>
    </testcase>
    <testcase name="slow" classname="p&lt;&amp;&gt;&quot;&apos;" time="1.000">
      <error message="timeout" type="unknown"/>
    </testcase>
    <testcase name="c" classname="p&lt;&amp;&gt;&quot;&apos;" time="0.000">
      <failure message="cover c not reached" type="fail"/>
    </testcase>
    <testcase name="é\xFF" classname="p&lt;&amp;&gt;&quot;&apos;" time="0.000"/>
  </testsuite>
</testsuites>
)");
}

} // namespace
