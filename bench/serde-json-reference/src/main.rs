// Typed decoding of a list of installed-app records with serde_json, the reference to measure
// the project's reader against on the same bytes.
//   serde-json-reference --dump N   print N generated records as one JSON array
//   serde-json-reference FILE       decode FILE repeatedly for about a second, print MB/s
use serde::{Deserialize, Serialize};

#[derive(Serialize, Deserialize)]
#[serde(rename_all = "kebab-case")]
enum NativeCodeMode { PureJava, Host, Translated, Unsupported }
#[derive(Serialize, Deserialize)]
enum AbiPreference {
    #[serde(rename = "auto")] Auto,
    #[serde(rename = "force-x86_64")] ForceX86_64,
    #[serde(rename = "force-arm64-v8a")] ForceArm64V8a,
}
fn yes() -> bool { true }
fn pure_java() -> NativeCodeMode { NativeCodeMode::PureJava }
fn auto() -> AbiPreference { AbiPreference::Auto }

#[derive(Serialize, Deserialize)]
struct AppSummary {
    package_name: String,
    label: Option<String>,
    icon_path: Option<String>,
    #[serde(default = "yes")] desktop_entry_visible: bool,
    #[serde(default)] native_abis: Vec<String>,
    #[serde(default = "yes")] native_abi_compatible: bool,
    #[serde(default)] selected_native_abi: Option<String>,
    #[serde(default = "pure_java")] native_code_mode: NativeCodeMode,
    #[serde(default)] native_bridge_name: Option<String>,
    #[serde(default = "auto")] abi_preference: AbiPreference,
    #[serde(default)] abi_setting_available: bool,
    #[serde(default)] force_x86_64_available: bool,
    #[serde(default)] force_arm64_v8a_available: bool,
    #[serde(default)] bundle_id: Option<String>,
    #[serde(default)] bundle_display_name: Option<String>,
    #[serde(default)] bundle_primary_component: Option<String>,
    #[serde(default)] version_name: Option<String>,
    #[serde(default)] version_code: Option<u64>,
}

fn generate(n: usize) -> Vec<AppSummary> {
    let names = ["Maps", "Écrire", "Chess Puzzles", "Radio Ω", "Notes", "Galaxy Runner", "日記", "Weather"];
    (0..n).map(|i| {
        let native = i % 4 != 0;
        AppSummary {
            package_name: format!("com.example.{}.app{}", ["games", "tools", "media"][i % 3], i),
            label: Some(format!("{} {}", names[i % names.len()], i)),
            icon_path: if i % 5 == 0 { None } else { Some(format!("/var/lib/korvo/icons/com.example.app{}.png", i)) },
            desktop_entry_visible: i % 7 != 0,
            native_abis: if native { vec!["arm64-v8a".into(), "armeabi-v7a".into()] } else { vec![] },
            native_abi_compatible: i % 11 != 0,
            selected_native_abi: if native { Some("arm64-v8a".into()) } else { None },
            native_code_mode: if native { NativeCodeMode::Translated } else { NativeCodeMode::PureJava },
            native_bridge_name: if native { Some("libndk_translation.so".into()) } else { None },
            abi_preference: if i % 9 == 0 { AbiPreference::ForceArm64V8a } else { AbiPreference::Auto },
            abi_setting_available: native,
            force_x86_64_available: false,
            force_arm64_v8a_available: native,
            bundle_id: if i % 6 == 0 { Some(format!("bundle-{}", i / 6)) } else { None },
            bundle_display_name: if i % 6 == 0 { Some(format!("Bundle \"{}\"", i / 6)) } else { None },
            bundle_primary_component: if i % 6 == 0 { Some(format!("com.example.games.app{}", i)) } else { None },
            version_name: Some(format!("{}.{}.{}", i % 5, i % 13, i)),
            version_code: Some(1000 + i as u64 * 37),
        }
    }).collect()
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    if args.get(1).map(String::as_str) == Some("--dump") {
        let n = args.get(2).and_then(|s| s.parse().ok()).unwrap_or(200);
        println!("{}", serde_json::to_string(&generate(n)).unwrap());
        return;
    }
    let text = match args.get(1) {
        Some(path) => std::fs::read_to_string(path).expect("read input"),
        None => serde_json::to_string(&generate(200)).unwrap(),
    };
    let (mut rounds, mut records) = (0usize, 0usize);
    let start = std::time::Instant::now();
    while start.elapsed().as_secs_f64() < 1.0 || rounds < 10 {
        let v: Vec<AppSummary> = serde_json::from_str(&text).expect("decode");
        records += v.len();
        rounds += 1;
    }
    let dt = start.elapsed().as_secs_f64();
    println!("bytes={} records={} MB/s={:.1}", text.len(), records / rounds, (text.len() * rounds) as f64 / dt / 1e6);
}
