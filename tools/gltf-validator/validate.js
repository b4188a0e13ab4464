// Validates each glTF file named on the command line with the Khronos validator and prints one
// JSON line per file: its name and the numbers of errors, warnings, infos and hints, then the
// error messages. Exits 1 when a file has errors.
const fs = require("fs");
const path = require("path");
const validator = require("gltf-validator");

async function main() {
  let failed = false;
  for (const file of process.argv.slice(2)) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, {
      uri: path.basename(file),
      externalResourceFunction: (uri) =>
        new Promise((resolve, reject) => {
          const resolved = path.resolve(path.dirname(file), decodeURIComponent(uri));
          if (path.dirname(resolved) !== path.resolve(path.dirname(file))) return reject("outside the folder");
          fs.readFile(resolved, (err, data) => (err ? reject(err.toString()) : resolve(new Uint8Array(data))));
        }),
    });
    const issues = report.issues;
    const errors = issues.messages.filter((m) => m.severity === 0).map((m) => `${m.code} ${m.pointer || ""}: ${m.message}`);
    console.log(JSON.stringify({ file: path.basename(file), errors: issues.numErrors, warnings: issues.numWarnings,
                                 infos: issues.numInfos, hints: issues.numHints, messages: errors }));
    failed = failed || issues.numErrors > 0;
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(String(e));
  process.exit(2);
});
